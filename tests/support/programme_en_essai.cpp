/*
 * Sets up the routes' test fixture: a temporary folder with a donnees subfolder, a LocalStore on
 * its database, and a contest server whose callback hands back reponse_ under verrou_, so a test
 * can change the answer while the server thread reads it. demarrer copies contexte->store and
 * starts the program's server, so any change to the context must come before it.
 */
#include "programme_en_essai.h"

#include <filesystem>

#include "store/config.h"

namespace ludavia::test {

ProgrammeDeTest::ProgrammeDeTest()
    : reponse_(reponse_http(200, "OK", R"({"concours":[]})")),
      contests([this](const std::string&) {
        std::lock_guard verrou(verrou_);
        return reponse_;
      }),
      contexte(std::make_shared<http::Contexte>()) {
  std::filesystem::create_directories(tmp / "donnees");
  contexte->dossiers = {tmp.chemin(), tmp / "donnees"};
  contexte->store = std::make_shared<store::LocalStore>(contexte->dossiers.base());
  dossiers = contexte->dossiers;
}

ProgrammeDeTest::~ProgrammeDeTest() = default;

void ProgrammeDeTest::demarrer() {
  store = contexte->store;
  serveur = std::make_unique<http::Serveur>(contexte, 0);
  serveur->demarrer();
  port = serveur->port();
  reglages(Document::object());
}

void ProgrammeDeTest::servir(const Document& liste) {
  repondre(reponse_http(200, "OK", Document{{"concours", liste}}.dump(),
                        {"Content-Type: application/json"}));
}

void ProgrammeDeTest::repondre(Reponse reponse) {
  std::lock_guard verrou(verrou_);
  reponse_ = std::move(reponse);
}

void ProgrammeDeTest::reglages(const Document& options, const std::string& url) {
  // An empty url means the fixture's own contest server.
  store::enregistrer_config(
      dossiers, {{"serveur", {{"url", url.empty() ? contests.base() : url}, {"api_key", "k"}}},
                 {"options", options}});
}

}  // namespace ludavia::test
