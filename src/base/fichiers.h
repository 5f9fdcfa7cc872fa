#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and writes.
namespace ludavia::base {

// The file's bytes; throws std::runtime_error when it cannot be read.
std::string lire_fichier(const std::filesystem::path& chemin);

// Writes `contenu` to a new temporary file in the destination's folder, then renames it over
// the destination: readers never see a half-written file. Throws on failure, leaving no
// temporary file behind.
void remplacer_fichier(const std::filesystem::path& chemin, std::string_view contenu);

}  // namespace ludavia::base
