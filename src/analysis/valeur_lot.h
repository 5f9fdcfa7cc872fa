#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/montants.h"
#include "analysis/prix_standard.h"
#include "base/document.h"

// The value of a prize in whole euros: the largest amount its text states (the amount rule of
// montants.h), or else the estimate of the price table (prix_standard.h). Texts are UTF-8; a byte
// sequence that is not UTF-8 reads as U+FFFD.
namespace ludavia::analysis {

// The largest amount stated in `lot`. When none is stated (or only 0) and `estimer` is set,
// the estimate of estimer_valeur instead; without `estimer`, 0 means "no amount stated".
// An empty text stands for an absent prize text. Inline, so that a caller reaches the amount
// reader through a single call.
inline std::int64_t valeur_lot(std::string_view lot, bool estimer = true) {
  const std::int64_t montant = montant_declare(lot);
  if (montant == 0 && estimer) return estimer_valeur(lot);
  return montant;
}

// The same, straight from a record's field: a JSON text is read; null (pass it for an absent
// member) or any other kind of value counts as the empty text. Only a JSON value selects this
// overload, so a plain text never goes through a JSON conversion.
template <std::same_as<Document> Json>
std::int64_t valeur_lot(const Json& lot, bool estimer = true) {
  return valeur_lot(lot.is_string() ? std::string_view(lot.template get_ref<const std::string&>())
                                    : std::string_view(),
                    estimer);
}

}  // namespace ludavia::analysis
