/*
 * Runs the real HTTP server on a free port and checks GET /api/profils-chrome, which answers
 * {"profils": [...]} with the Chrome profile listing built from the fake home folder that HOME
 * names. The listing is read afresh at every request. A filesystem error closes the connection
 * without a response, and the server goes on serving afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client_http.h"
#include "dossier_temporaire.h"
#include "faux_chrome.h"
#include "http/serveur.h"
#include "store/config.h"

namespace ludavia::http {
namespace {

namespace fs = std::filesystem;
using test::envoyer;

// The real server on a free port, with Chrome's user data folder found under the home folder
// that the environment names.
class RouteProfilsChrome : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port; the real one is read only after demarrer. Member
  // initialisers, including HOME, have already run by this point.
  RouteProfilsChrome() {
    fs::create_directories(tmp / "donnees");
    auto ctx = std::make_shared<Contexte>();
    ctx->dossiers = {tmp.chemin(), tmp / "donnees"};
    serveur = std::make_unique<Serveur>(ctx, 0);
    serveur->demarrer();
    port = serveur->port();
  }

  // Checks the status line and content type on every call before parsing the body.
  Document profils() {
    const auto r = envoyer(port, "GET", "/api/profils-chrome");
    EXPECT_EQ(r.ligne_statut, "HTTP/1.0 200 OK");
    EXPECT_EQ(r.entete("Content-Type"), "application/json; charset=utf-8");
    return Document::parse(r.corps);
  }

  test::DossierTemporaire tmp;
  fs::path maison = tmp / "maison";
  fs::path user_data = maison / ".config" / "google-chrome";
  test::VariableEnv home{"HOME", maison.string()};
  std::unique_ptr<Serveur> serveur;
  std::uint16_t port = 0;
};

TEST_F(RouteProfilsChrome, ListeLesProfilsAvecLeursNoms) {
  fs::create_directories(user_data / "Default");
  fs::create_directories(user_data / "Profile 1");
  fs::create_directories(user_data / "Guest Profile");
  test::ecrire(user_data / "Local State",
               R"({"profile": {"info_cache": {"Profile 1": {"name": "Amélie", "user_name": "",
                   "gaia_name": "amelie@exemple.fr"}}}})");
  // "Guest Profile" is left out. "Default" has no info_cache entry, so its name and email are
  // empty. Profile 1's user_name is empty, so its email comes from gaia_name.
  EXPECT_EQ(profils(), Document::parse(R"({"profils": [
      {"dossier": "Default", "nom": "", "email": ""},
      {"dossier": "Profile 1", "nom": "Amélie", "email": "amelie@exemple.fr"}]})"));

  // Read afresh at every request.
  fs::create_directories(user_data / "Profile 2");
  // Three entries: Default, Profile 1 and the new Profile 2.
  EXPECT_EQ(profils()["profils"].size(), 3u);
}

TEST_F(RouteProfilsChrome, SansChromeUneListeVide) {
  EXPECT_EQ(profils(), Document::parse(R"({"profils": []})"));
}

TEST_F(RouteProfilsChrome, UnDossierIllisibleFermeSansReponse) {
  fs::create_directories(user_data.parent_path());
  test::ecrire(user_data, "un fichier à la place du dossier");
  // recue is false when the connection closes before any status line arrives.
  EXPECT_FALSE(envoyer(port, "GET", "/api/profils-chrome").recue);

  // The server keeps serving.
  fs::remove(user_data);
  EXPECT_EQ(profils(), Document::parse(R"({"profils": []})"));
}

}  // namespace
}  // namespace ludavia::http
