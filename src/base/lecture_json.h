#pragma once

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/document.h"

// Reading JSON texts that come from outside (the contest list, request bodies, files) into a
// document, quickly and within bounds.
namespace ludavia::base {

// Every document of this program is a few levels deep.
inline constexpr int PROFONDEUR_MAX_JSON = 64;

struct LimitesJson {
  // Deepest nesting of arrays and objects accepted (the outermost value is level 1).
  int profondeur = PROFONDEUR_MAX_JSON;
  // Most members accepted in one object.
  std::size_t membres = std::numeric_limits<std::size_t>::max();
};

// A text refused for what it holds rather than for its syntax: a NUL byte, a nesting deeper
// or an object larger than the limits allow.
class JsonRefuse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The document of `texte`, equal to nlohmann's own reading of it when it stays within the
// limits: same values, same member order, and for a repeated member name the first place with
// the last value. The text is read with simdjson, which is several times faster; any text
// simdjson refuses (a number beyond 64 bits, a byte order mark, an error) is read again by
// nlohmann's event reader, so the verdict and the error (nlohmann::json::parse_error or
// out_of_range) are nlohmann's. Both ways build objects in linear time, never recurse deeper
// than the limit, and throw JsonRefuse beyond the limits or on a NUL byte.
// A std::string with MARGE_LECTURE_JSON bytes of spare capacity after its text is read in
// place; any other text is copied first.
Document lire_json(const std::string& texte, LimitesJson limites = {});
Document lire_json(std::string_view texte, LimitesJson limites = {});

inline constexpr std::size_t MARGE_LECTURE_JSON = 64;

// True when `texte` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool utf8_valide(std::string_view texte);

}  // namespace ludavia::base
