#pragma once

#include <string>
#include <string_view>

// What a prize is about: its high-stake word and its theme.
namespace ludavia::analysis {

// The first high-stake word found in the prize text once accents and non-ASCII characters are
// dropped and it is lower-cased, without its surrounding spaces; empty when none occurs.
std::string lot_a_enjeu(std::string_view lot);

// The slug of the first theme one of whose words occurs in the lower-cased "titre lot":
// "high-tech", "voyage", "maison", "mode", "argent", "loisirs", or empty.
std::string categorie_theme(std::string_view titre, std::string_view lot);

}  // namespace ludavia::analysis
