/*
 * Tests the Chrome helpers against a fake home folder: lister_profils turns the user data folder's
 * subfolders into entries of folder, name and email, dossier_user_data_chrome builds that folder
 * from HOME, and trouver_navigateur picks a browser executable from a list of candidates. The
 * ProfilsChrome fixture points HOME at a temporary folder. Each test then builds its own folders
 * and "Local State" file with creer_profils and local_state before it calls the function under
 * test, and reads the result afresh on every call.
 */
#include "browser/chrome_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dossier_temporaire.h"
#include "faux_chrome.h"

namespace ludavia::browser {
namespace {

namespace fs = std::filesystem;
using test::ecrire;

// A home folder of the test's own, so that Chrome's user data folder is a fake one.
class ProfilsChrome : public ::testing::Test {
 protected:
  test::DossierTemporaire tmp;
  fs::path maison = tmp / "maison";
  fs::path user_data = maison / ".config" / "google-chrome";
  // Members are initialised in declaration order, so maison and user_data are ready before HOME is
  // pointed at maison here.
  test::VariableEnv home{"HOME", maison.string()};

  // create_directories also makes any missing parents, and it leaves an existing folder alone, so
  // a name may be passed twice without error.
  void creer_profils(const std::vector<std::string>& dossiers) {
    for (const auto& d : dossiers) fs::create_directories(user_data / d);
  }
  // Overwrites the whole "Local State" file at the root of user_data, which is where
  // lister_profils takes names and emails from.
  void local_state(const std::string& contenu) { ecrire(user_data / "Local State", contenu); }
};

// Builds one expected entry. Every listed folder yields all three keys, with an empty string
// wherever "Local State" gives nothing.
Document profil(const std::string& dossier, const std::string& nom, const std::string& email) {
  return {{"dossier", dossier}, {"nom", nom}, {"email", email}};
}

TEST_F(ProfilsChrome, DossiersDeProfilEnOrdreDesCodesAvecLeursNoms) {
  // Only "Default" and names starting with the exact, case-sensitive "Profile" are kept, so "Guest
  // Profile", "System Profile", "profile 4", "Defaults" and "Crashpad" drop out. The expected
  // order is plain byte order: "Profile 10" comes before "Profile 2" because '1' < '2', and
  // "Profile é" comes before "ProfileX" because a space sorts below 'X'.
  creer_profils({"Profile 2", "Default", "Profile 10", "Profile", "ProfileX", "Profile é",
                 "Guest Profile", "System Profile", "profile 4", "Defaults", "Crashpad"});
  // A regular file whose name fits the pattern is not listed, because only folders count.
  ecrire(user_data / "Profile 7", "un fichier, pas un profil");
  // The email is user_name when that is a non-empty string, otherwise gaia_name: Alice keeps her
  // address and ignores "Alice G", while Bob and ProfileX fall back to gaia_name. Entries with no
  // matching folder ("Profile 9") or with an excluded folder ("Guest Profile") add nothing.
  local_state(R"({
    "browser": {"last_active_profiles": ["Default"]},
    "profile": {"info_cache": {
      "Default": {"name": "Alice", "user_name": "alice@exemple.fr", "gaia_name": "Alice G"},
      "Profile 2": {"name": "Bob", "user_name": "", "gaia_name": "bob.gaia@exemple.fr"},
      "ProfileX": {"user_name": null, "gaia_name": "x@exemple.fr"},
      "Profile 10": {"name": "Chloé"},
      "Profile 9": {"name": "Sans dossier", "user_name": "fantome@exemple.fr"},
      "Guest Profile": {"name": "Invité"}
    }}})");

  const std::vector<Document> attendu = {
      profil("Default", "Alice", "alice@exemple.fr"),
      profil("Profile", "", ""),
      profil("Profile 10", "Chloé", ""),
      profil("Profile 2", "Bob", "bob.gaia@exemple.fr"),
      profil("Profile é", "", ""),
      profil("ProfileX", "", "x@exemple.fr"),
  };
  EXPECT_EQ(lister_profils("chrome"), attendu);

  // Nothing is kept between calls: a profile created meanwhile shows up.
  creer_profils({"Profile 3"});
  // With Profile 3 added, the sorted list is Default, Profile, Profile 10, Profile 2, Profile 3,
  // so the new entry sits at index 4.
  EXPECT_EQ(lister_profils("chrome").at(4), profil("Profile 3", "", ""));
}

TEST_F(ProfilsChrome, UnLocalStateIlliblePrivePlusOuMoinsTardDesNoms) {
  struct Cas {
    const char* nom;
    std::optional<std::string> contenu;  // none: no file at all
    std::string nom_default, email_default, nom_profile_1;
  };
  // Every unreadable shape still lists both folders and only loses names. Invalid UTF-8 in one
  // value and a wrongly typed gaia_name both blank Default entirely, even its valid "name". An
  // empty entry for Default still lets Profile 1 get "B".
  const std::vector<Cas> cas = {
      {"absent", std::nullopt, "", "", ""},
      {"vide", "", "", "", ""},
      {"erreur de syntaxe", R"({"profile": {"info_cache": {"Default": {"name": "A")", "", "", ""},
      {"tableau", R"([{"profile": {}}])", "", "", ""},
      {"sans profile", R"({"info_cache": {"Default": {"name": "A"}}})", "", "", ""},
      {"info_cache tableau", R"({"profile": {"info_cache": [{"name": "A"}]}})", "", "", ""},
      {"UTF-8 invalide", "{\"profile\": {\"info_cache\": {\"Default\": {\"name\": \"\xff\"}}}}", "",
       "", ""},
      {"entrée sans clés",
       R"({"profile": {"info_cache": {"Default": {}, "Profile 1": {"name": "B"}}}})", "", "", "B"},
      // A failure while walking keeps what was read before it, in the file's order.
      {"échec après Default",
       R"({"profile": {"info_cache": {"Default": {"name": "A", "user_name": "a@x.fr"},
                                     "Profile 1": "pas un objet"}}})",
       "A", "a@x.fr", ""},
      {"échec avant Default",
       R"({"profile": {"info_cache": {"Profile 1": {"name": 5}, "Default": {"name": "A"}}}})", "",
       "", ""},
      {"gaia_name d'un autre type",
       R"({"profile": {"info_cache": {"Default": {"name": "A", "gaia_name": 3}}}})", "", "", ""},
  };
  creer_profils({"Default", "Profile 1"});
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Removing first lets the nullopt case really have no file; remove simply returns false when
    // the file is already gone.
    fs::remove(user_data / "Local State");
    if (c.contenu) local_state(*c.contenu);
    EXPECT_EQ(lister_profils("chrome"),
              (std::vector<Document>{profil("Default", c.nom_default, c.email_default),
                                     profil("Profile 1", c.nom_profile_1, "")}));
  }

  // A "Local State" that is a folder cannot be read either.
  fs::remove(user_data / "Local State");
  fs::create_directories(user_data / "Local State");
  EXPECT_EQ(lister_profils("chrome"),
            (std::vector<Document>{profil("Default", "", ""), profil("Profile 1", "", "")}));
}

// A missing user data folder yields an empty list, whereas a user data path that is a regular file
// throws (see the next test).
TEST_F(ProfilsChrome, SansDossierUserDataAucunProfil) {
  fs::create_directories(maison);
  EXPECT_EQ(lister_profils("chrome"), std::vector<Document>{});

  // A home folder given as a relative path is never looked up from the working folder.
  fs::create_directories(tmp / "relatif" / ".config" / "google-chrome" / "Default");
  test::VariableEnv home_relatif{"HOME", "relatif"};
  test::DossierCourant ici{tmp.chemin()};
  // The relative HOME is joined as given, without being made absolute. Although this path exists
  // from the working folder, the listing below stays empty.
  EXPECT_EQ(dossier_user_data_chrome("chrome"), "relatif/.config/google-chrome");
  EXPECT_EQ(lister_profils("chrome"), std::vector<Document>{});
}

TEST_F(ProfilsChrome, UnDossierUserDataIllisibleEstUneErreur) {
  fs::create_directories(user_data.parent_path());
  ecrire(user_data, "un fichier à la place du dossier");
  // Unlike a missing folder, a file standing in for the folder makes the directory walk fail, and
  // the error propagates to the caller.
  EXPECT_THROW(lister_profils("chrome"), fs::filesystem_error);
}

TEST_F(ProfilsChrome, DossierUserDataSousLeDossierMaison) {
  EXPECT_EQ(dossier_user_data_chrome("chrome"), user_data.string());
  test::VariableEnv barre_finale{"HOME", maison.string() + "/"};
  // A trailing slash on HOME yields the same path, with no doubled separator.
  EXPECT_EQ(dossier_user_data_chrome("chrome"), user_data.string());
}

TEST(TrouverNavigateur, PremierCandidatAbsoluQuiExiste) {
  test::DossierTemporaire tmp;
  const std::string a = (tmp / "a").string(), b = (tmp / "b").string(),
                    absent = (tmp / "x").string();
  ecrire(a, "");
  ecrire(b, "");
  fs::create_directories(tmp / "dossier");
  const std::string dossier = (tmp / "dossier").string();

  // Files in the working folder named as the Windows entries and as a bare name.
  test::DossierCourant ici{tmp.chemin()};
  // Files matching every relative name of CHEMINS_CHROME, plus a bare "chrome", exist in the
  // working folder, so any lookup relative to it would find them.
  for (const auto& nom : CHEMINS_CHROME)
    if (!fs::path(nom).is_absolute()) ecrire(tmp / nom, "");
  ecrire(tmp / "chrome", "");

  struct Cas {
    const char* nom;
    std::vector<std::string> candidats;
    std::optional<std::string> attendu;
  };
  // Only existence is checked, so a folder counts as found. Candidates that exist solely relative
  // to the working folder are skipped. When nothing qualifies, including for an empty list, the
  // result is nullopt.
  const std::vector<Cas> cas = {
      {"le premier gagne", {a, b}, a},
      {"les absents et les vides sont passés", {absent, "", b, a}, b},
      {"un dossier existe aussi", {dossier, a}, dossier},
      {"jamais relatif au dossier courant", {CHEMINS_CHROME[0], CHEMINS_CHROME[2], "chrome", b}, b},
      {"aucun", {absent, "", "chrome", CHEMINS_CHROME[1]}, std::nullopt},
      {"liste vide", {}, std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(trouver_navigateur("chrome", c.candidats), c.attendu);
  }
}

// The channel must be exactly "chrome": a different case, another browser or an empty string
// throws invalid_argument from each of the three functions. The one-argument trouver_navigateur
// call uses the default candidates.
TEST(CanalNavigateur, SeulChromeEstConnu) {
  EXPECT_THROW(trouver_navigateur("firefox"), std::invalid_argument);
  EXPECT_THROW(dossier_user_data_chrome("Chrome"), std::invalid_argument);
  EXPECT_THROW(lister_profils(""), std::invalid_argument);
}

}  // namespace
}  // namespace ludavia::browser
