#pragma once

#include <unicode/uversion.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/document.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// The value of a prize in whole euros: the largest amount its text states, or else an estimate
// from product keywords. Texts are UTF-8; a byte sequence that is not UTF-8 reads as U+FFFD.
namespace ludavia::analysis {

// An amount in euros: one decimal digit (any script), up to nine more digits or whitespace
// characters, optional whitespace, then "€", "euro" or "euros" in any case. Group 1 is the
// amount's text. Compiled once at start; share it, but give each call its own RegexMatcher.
extern const icu::RegexPattern& RE_EUROS;

// One row of the price table: lower-case keywords and the price they stand for.
struct LignePrix {
  std::vector<std::string> mots;
  std::int64_t prix;
};

// The 25 rows, in the order in which they are tried: the first row that matches wins.
extern const std::vector<LignePrix>& PRIX_STANDARD;

// Finds any of a row's keywords as a whole word in an already lower-cased text: the characters
// on both sides must not be a to z, 0 to 9 or U+00E0..U+00FF (the text's edges do not count).
// Upper-case letters, hyphens, apostrophes and œ are boundaries; no case folding is done.
class MotsEntiers {
 public:
  explicit MotsEntiers(std::vector<std::string> mots);
  bool trouve(std::string_view texte_minuscule) const;

 private:
  std::vector<std::string> mots_;
};

// One matcher per row of PRIX_STANDARD, in the same order.
extern const std::vector<MotsEntiers>& PRIX_STANDARD_RE;

// The estimate when no keyword matches.
inline constexpr std::int64_t ESTIMATION_PAR_DEFAUT = 30;

// The largest amount stated in `lot`. When none is stated (or only 0) and `estimer` is set,
// the estimate of estimer_valeur instead; without `estimer`, 0 means "no amount stated".
// An empty text stands for an absent prize text.
std::int64_t valeur_lot(std::string_view lot, bool estimer = true);

// The price of the first row of PRIX_STANDARD whose keywords occur in the lower-cased text,
// or ESTIMATION_PAR_DEFAUT.
std::int64_t estimer_valeur(std::string_view texte);

// The same, straight from a record's field: a JSON text is read; null (pass it for an absent
// member) or any other kind of value counts as the empty text. Only a JSON value selects these
// overloads, so a plain text never goes through a JSON conversion.
template <std::same_as<Document> Json>
std::int64_t valeur_lot(const Json& lot, bool estimer = true) {
  return valeur_lot(lot.is_string() ? std::string_view(lot.template get_ref<const std::string&>())
                                    : std::string_view(),
                    estimer);
}

template <std::same_as<Document> Json>
std::int64_t estimer_valeur(const Json& texte) {
  return estimer_valeur(texte.is_string()
                            ? std::string_view(texte.template get_ref<const std::string&>())
                            : std::string_view());
}

}  // namespace ludavia::analysis
