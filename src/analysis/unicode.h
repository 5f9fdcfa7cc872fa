#pragma once

#include <string>
#include <string_view>

// The Unicode steps that the contest rules share, over ICU. Texts are UTF-8; a byte sequence
// that is not UTF-8 reads as U+FFFD.
namespace ludavia::analysis {

// Full Unicode lower-case mapping, without locale (İ gives i̇, never a Turkish i).
std::string minuscules(std::string_view texte);

// Canonical (NFD) and compatibility (NFKD) decompositions.
std::string nfd(std::string_view texte);
std::string nfkd(std::string_view texte);

// Removes every character of general category Mn (non-spacing marks).
std::string sans_marques(std::string_view texte);

// NFKD, every character outside ASCII dropped, then lower case: "Île-de-France" gives
// "ile-de-france".
std::string _normalise_simple(std::string_view texte);

// The same, appended to `sortie`. Characters are read from a table built once with ICU (each
// character leaves the ASCII of its own decomposition, since NFKD only reorders combining marks
// after decomposing), and runs of ASCII eight bytes at a time.
void ajouter_normalise_simple(std::string_view texte, std::string& sortie);

}  // namespace ludavia::analysis
