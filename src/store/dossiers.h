#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace ludavia::store {

// File names of the program's own files.
inline constexpr const char* CONFIG = "config.json";
inline constexpr const char* EXEMPLE = "config.example.json";
inline constexpr const char* DB_PATH = "suivi_local.db";
inline constexpr const char* EXTENSION = "extension";

enum class TypeBuild { developpement, paquet };

// The program folder holds config.example.json; the data folder holds config.json and the
// tracking database. Both are fixed once at start.
struct Dossiers {
  std::filesystem::path programme;
  std::filesystem::path donnees;

  std::filesystem::path config() const { return donnees / CONFIG; }
  std::filesystem::path exemple() const { return programme / EXEMPLE; }
  std::filesystem::path base() const { return donnees / DB_PATH; }
};

// Reads an environment variable as a path; empty optional when it is not set.
using LireEnv = std::function<std::optional<std::filesystem::path>(const char* nom)>;

// Chooses the data folder for a build and creates it with its parents. A packaged build keeps
// its data in "Ludavia" under LOCALAPPDATA, else APPDATA, else the home folder (the first that is
// set and not empty); a development build keeps it in the program folder. A data folder that
// cannot be created falls back to the program folder.
Dossiers choisir_dossiers(TypeBuild type, const std::filesystem::path& programme,
                          const LireEnv& env, const std::filesystem::path& maison);

// The companion extension's folder, as the user types it into Chrome: the "extension"
// sub-folder of the program folder (beside the executable once installed, the source tree in
// development), absolute and with the system's separators, since Chrome is given it as text.
std::filesystem::path dossier_extension(const std::filesystem::path& programme);

}  // namespace ludavia::store
