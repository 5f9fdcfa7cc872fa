#include "store/dossiers.h"

#include <system_error>

namespace ludavia::store {

namespace {

std::filesystem::path racine_donnees(const LireEnv& env, const std::filesystem::path& maison) {
  for (const char* nom : {"LOCALAPPDATA", "APPDATA"}) {
    if (auto valeur = env(nom); valeur && !valeur->empty()) return *valeur;
  }
  return maison;
}

}  // namespace

Dossiers choisir_dossiers(TypeBuild type, const std::filesystem::path& programme,
                          const LireEnv& env, const std::filesystem::path& maison) {
  Dossiers d{programme, programme};
  if (type == TypeBuild::developpement) return d;

  d.donnees = racine_donnees(env, maison) / "Ludavia";
  // An existing folder is fine; a plain file in the way, or a folder we may not create in,
  // sends the data back to the program folder.
  std::error_code ec;
  std::filesystem::create_directories(d.donnees, ec);
  if (ec || !std::filesystem::is_directory(d.donnees, ec)) d.donnees = programme;
  return d;
}

std::filesystem::path dossier_extension(const std::filesystem::path& programme) {
  // absolute() fails only when the working folder is unknown: the path is then given as built.
  std::error_code ec;
  auto dossier = std::filesystem::absolute(programme / EXTENSION, ec);
  if (ec) dossier = programme / EXTENSION;
  return dossier.lexically_normal().make_preferred();
}

}  // namespace ludavia::store
