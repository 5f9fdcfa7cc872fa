#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/lieux.h"
#include "base/document.h"

// The decision proposed for a contest the user has not decided on yet, with its reason.
namespace ludavia::analysis {

struct Suggestion {
  std::string decision;  // "manuel" or "aucune"
  std::string raison;
};

// True when the host of `url_finale` is a blacklisted domain or one of its sub-domains.
// `sites_exclus` is the setting's array of texts (anything else blocks nothing).
bool site_exclu_tri(std::string_view url_finale, const Document& sites_exclus);

// The first rule that applies: blacklisted site, on-site event outside the user's regions,
// value at or above the threshold, high-stake word, and otherwise a plain web form.
Suggestion suggerer_decision(std::string_view titre, std::string_view lot,
                             std::string_view principe, std::string_view conditions,
                             std::string_view url_finale, const Document& sites_exclus,
                             std::int64_t seuil_valeur_euros, const Document& mes_regions);

// The same, for a caller that has already found the place in the contest's texts
// (`lieu_des_textes` of the title, prize, conditions and principle) and the prize's value
// (`valeur_lot(lot)`).
Suggestion suggerer_decision(std::string_view lot, std::string_view url_finale,
                             const std::optional<LieuDetecte>& lieu, std::int64_t valeur,
                             const Document& sites_exclus, std::int64_t seuil_valeur_euros,
                             const Document& mes_regions);

}  // namespace ludavia::analysis
