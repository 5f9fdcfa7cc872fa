#pragma once

#include <stdexcept>

#include "base/document.h"
#include "store/dossiers.h"

// The user's configuration, config.json: read afresh by every caller, written whole.
namespace ludavia::store {

// The document used when neither config.json nor the example exists.
Document config_integree();

// The text of a configuration file that is not JSON (or nested deeper than any of ours), in
// French, saying what to do.
class ConfigIllisible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// config.json when it exists, else the shipped example, else the built-in document. A file that
// exists but cannot be read throws; one that is not JSON throws ConfigIllisible.
Document charger_config(const Dossiers& dossiers);

// Replaces config.json with `cfg` (2-space indentation, non-ASCII characters as they are, no
// final line break). Written to a temporary file beside it and renamed, so that a reader sees
// either the old file or the new one, never a part. Throws when the file cannot be written.
void enregistrer_config(const Dossiers& dossiers, const Document& cfg);

// At first start, copies the example to config.json. Never touches an existing config.json;
// a failure is ignored (the readers fall back to the example or the built-in document).
void amorcer_config(const Dossiers& dossiers);

}  // namespace ludavia::store
