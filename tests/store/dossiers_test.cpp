/*
 * Checks choisir_dossiers, which picks the data folder from the build type and an injected
 * environment reader, and dossier_extension, which makes the extension path absolute. For a
 * packaged build, a Ludavia subfolder is created in the first non-empty of LOCALAPPDATA and
 * APPDATA, else in the home folder. The paths of config.json, suivi_local.db and
 * config.example.json derive from the chosen folders.
 */
#include "store/dossiers.h"

#include <gtest/gtest.h>

#include <map>

#include "dossier_temporaire.h"

namespace ludavia::store {
namespace {

using test::DossierTemporaire;

struct CasDossiers {
  const char* nom;
  std::map<std::string, std::string> env;  // values are names of sub-folders of the temp folder,
                                           // or "" for a variable set to the empty text
  const char* attendu;                     // expected data folder, relative to the temp folder
};

TEST(Dossiers, BuildPackageeChoisitLePremierDossierDefini) {
  const CasDossiers cas[] = {
      {"LOCALAPPDATA", {{"LOCALAPPDATA", "local"}, {"APPDATA", "roaming"}}, "local/Ludavia"},
      {"LOCALAPPDATA vide", {{"LOCALAPPDATA", ""}, {"APPDATA", "roaming"}}, "roaming/Ludavia"},
      {"APPDATA seul", {{"APPDATA", "roaming"}}, "roaming/Ludavia"},
      {"ni l'un ni l'autre", {}, "maison/Ludavia"},
      {"les deux vides", {{"LOCALAPPDATA", ""}, {"APPDATA", ""}}, "maison/Ludavia"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire tmp;
    // Unlisted names read as unset; an empty value returns an empty path, which the choice skips
    // just like an unset variable.
    LireEnv env = [&](const char* nom) -> std::optional<std::filesystem::path> {
      auto it = c.env.find(nom);
      if (it == c.env.end()) return std::nullopt;
      return it->second.empty() ? std::filesystem::path{} : tmp / it->second;
    };
    const auto d = choisir_dossiers(TypeBuild::paquet, tmp / "programme", env, tmp / "maison");
    EXPECT_EQ(d.programme, tmp / "programme");
    EXPECT_EQ(d.donnees, tmp / c.attendu);
    EXPECT_TRUE(std::filesystem::is_directory(d.donnees));
    EXPECT_EQ(d.config(), tmp / c.attendu / "config.json");
    EXPECT_EQ(d.base(), tmp / c.attendu / "suivi_local.db");
    EXPECT_EQ(d.exemple(), tmp / "programme" / "config.example.json");
  }
}

TEST(Dossiers, DossierDeDonneesImpossibleACreerDonneLeDossierDuProgramme) {
  DossierTemporaire tmp;
  std::filesystem::create_directories(tmp / "programme");
  std::filesystem::create_directories(tmp / "local");
  // A plain file where the Ludavia folder should go makes creating that folder fail, so the data
  // falls back to the programme folder and the file itself is left untouched.
  test::ecrire(tmp / "local" / "Ludavia", "un fichier, pas un dossier");
  LireEnv env = [&](const char* nom) -> std::optional<std::filesystem::path> {
    if (std::string_view(nom) == "LOCALAPPDATA") return tmp / "local";
    return std::nullopt;
  };
  const auto d = choisir_dossiers(TypeBuild::paquet, tmp / "programme", env, tmp / "maison");
  EXPECT_EQ(d.donnees, tmp / "programme");
  EXPECT_EQ(test::lire(tmp / "local" / "Ludavia"), "un fichier, pas un dossier");
}

TEST(Dossiers, BuildDeDeveloppementGardeToutDansLeDossierDuProgramme) {
  DossierTemporaire tmp;
  // The reader offers a path for every name, yet the development build ignores it and creates
  // nothing there.
  LireEnv env = [&](const char*) { return std::optional<std::filesystem::path>(tmp / "local"); };
  const auto d = choisir_dossiers(TypeBuild::developpement, tmp.chemin(), env, tmp / "maison");
  EXPECT_EQ(d.donnees, tmp.chemin());
  EXPECT_FALSE(std::filesystem::exists(tmp / "local"));
}

TEST(Dossiers, DossierExtensionAbsoluEtSansDetour) {
  namespace fs = std::filesystem;
  const fs::path ici = fs::current_path();
  struct Cas {
    fs::path programme;
    fs::path attendu;
  };
  // Trailing slashes, . and .. are removed, and relative paths are resolved against the current
  // directory: /opt/autre/../Ludavia/./ gives /opt/Ludavia/extension.
  const Cas cas[] = {
      {"/opt/Ludavia", "/opt/Ludavia/extension"},
      {"/opt/Ludavia/", "/opt/Ludavia/extension"},
      {"/opt/autre/../Ludavia/./", "/opt/Ludavia/extension"},
      {"Ludavia", ici / "Ludavia" / "extension"},
      {".", ici / "extension"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.programme.string());
    EXPECT_EQ(dossier_extension(c.programme).string(), c.attendu.string());
  }
}

}  // namespace
}  // namespace ludavia::store
