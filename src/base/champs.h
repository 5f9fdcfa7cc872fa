#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/document.h"

// Reading records and settings: the few rules by which every reader takes a text, a whole
// number, a switch or a list out of a JSON document, kept in one place.
namespace ludavia::base {

// A setting that cannot be read as the kind of value it must hold.
class ReglageIllisible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The section `nom` of the configuration; an empty object when it is missing or not an object.
const Document& section(const Document& cfg, std::string_view nom);

// The text of `obj[cle]`; empty when the member is missing or not a text.
std::string_view texte_de(const Document& obj, std::string_view cle);

// A whole-number setting: a JSON number counts as its whole part (cut toward zero), a text of
// decimal digits as that number. A missing member gives `defaut`, and so does null when
// `si_null` holds a value (that value); anything else throws ReglageIllisible.
std::int64_t entier_reglage(const Document& sect, std::string_view cle, std::int64_t defaut,
                            std::optional<std::int64_t> si_null);

// The same, where null, false, 0 and the empty text all stand for `defaut` (a text "0" is a
// real 0).
std::int64_t entier_reglage_ou(const Document& sect, std::string_view cle, std::int64_t defaut);

// A switch by truth value: false, null, 0, the empty text, the empty list and the empty object
// are off, anything else is on.
bool vrai(const Document& valeur);

// A list setting: the member when it is an array, else (missing, null, anything else) an empty
// array.
const Document& liste_reglage(const Document& sect, std::string_view cle);

}  // namespace ludavia::base
