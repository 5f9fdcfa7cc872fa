#pragma once

#include <nlohmann/json.hpp>
#include <random>
#include <string>

// Made-up JSON for comparing the program's own JSON reading and writing with nlohmann's.
namespace ludavia::test {

// A document of every kind of value: extreme and negative integers, decimals (-0.0, tiny, huge,
// whole), texts with quotes, backslashes, control characters, DEL, accents, emoji and, when
// `octets_invalides`, bytes that are not UTF-8; arrays and objects nested up to `profondeur`.
nlohmann::ordered_json document_au_hasard(std::mt19937_64& hasard, int profondeur,
                                          bool octets_invalides);

// A JSON text as a server could write it: random spacing, numbers in every notation (signs,
// exponents, "-0", beyond 64 bits), escapes (\uXXXX, surrogate pairs, lone surrogates), repeated
// member names, and, for about half of the texts, one to three bytes inserted, removed or
// replaced, so that many are not JSON at all.
std::string texte_json_au_hasard(std::mt19937_64& hasard);

}  // namespace ludavia::test
