#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Reading a large JSON text (the contest list) into a document, quickly.
namespace ludavia::server_client {

// The document of `texte`, equal to nlohmann's own reading of it: same values, same member
// order, and for a repeated member name the first place with the last value. The text is read
// with simdjson, which is several times faster; any text simdjson refuses (a number beyond 64
// bits, a nesting deeper than it allows, a byte order mark, an error) is read again by nlohmann,
// so the verdict and the error (nlohmann::json::parse_error) are nlohmann's.
// A text whose string has MARGE_LECTURE_JSON bytes of spare capacity after it is read in place;
// any other is copied first.
nlohmann::ordered_json lire_json(const std::string& texte);

inline constexpr std::size_t MARGE_LECTURE_JSON = 64;

// True when `texte` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool utf8_valide(std::string_view texte);

}  // namespace ludavia::server_client
