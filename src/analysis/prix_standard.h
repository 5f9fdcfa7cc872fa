#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/document.h"

// The price table: what a prize whose text states no amount is estimated at, from product
// keywords. Texts are UTF-8; a byte sequence that is not UTF-8 reads as U+FFFD.
namespace ludavia::analysis {

// One row of the price table: lower-case keywords and the price they stand for.
struct LignePrix {
  std::vector<std::string> mots;
  std::int64_t prix;
};

// The rows in the order in which they are tried: the first row that matches wins. Every keyword
// begins and ends with a word character (index_des_mots.h); the table is checked at start.
extern const std::vector<LignePrix>& PRIX_STANDARD;

// The estimate when no keyword matches.
inline constexpr std::int64_t ESTIMATION_PAR_DEFAUT = 30;

// The price of the first row of PRIX_STANDARD with a keyword as a whole word (index_des_mots.h)
// in the lower-cased text, or ESTIMATION_PAR_DEFAUT.
std::int64_t estimer_valeur(std::string_view texte);

// The same, straight from a record's field: a JSON text is read; null (pass it for an absent
// member) or any other kind of value counts as the empty text. Only a JSON value selects this
// overload, so a plain text never goes through a JSON conversion.
template <std::same_as<Document> Json>
std::int64_t estimer_valeur(const Json& texte) {
  return estimer_valeur(texte.is_string()
                            ? std::string_view(texte.template get_ref<const std::string&>())
                            : std::string_view());
}

}  // namespace ludavia::analysis
