#pragma once

#include <optional>
#include <string>

#include "triage/triage.h"

// The settings a save must not break: a configuration that would leave the daily loop unusable
// is refused before it is written, with the field to correct.
namespace ludavia::triage {

struct ChampRefuse {
  std::string champ;  // the id of the main page's field: "serveur_url" or "taille_lot"
  std::string message;
};

// Nothing when `cfg` may be stored. The server address may be empty (not set up yet) or an http
// or https address with a host; the batch size, when set, a whole number from 1 to 20.
std::optional<ChampRefuse> verifier_config(const Document& cfg);

}  // namespace ludavia::triage
