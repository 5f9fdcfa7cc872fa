#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "client_http.h"
#include "dossier_temporaire.h"
#include "http/serveur.h"
#include "store/config.h"

// GET /api/extension: where the main page tells the user to load the extension from.
namespace ludavia::http {
namespace {

namespace fs = std::filesystem;
using test::envoyer;
using Entetes = std::vector<std::pair<std::string, std::string>>;

// The real server, with its context's extension folder set to `extension`.
class ServeurExtension {
 public:
  ServeurExtension(const test::DossierTemporaire& tmp, const fs::path& extension) {
    fs::create_directories(tmp / "donnees");
    auto ctx = std::make_shared<Contexte>();
    ctx->dossiers = {tmp.chemin(), tmp / "donnees"};
    ctx->store = std::make_shared<store::LocalStore>(ctx->dossiers.base());
    ctx->dossier_extension = extension;
    serveur_ = std::make_unique<Serveur>(ctx, 0);
    serveur_->demarrer();
    port = serveur_->port();
  }

  std::uint16_t port = 0;

 private:
  std::unique_ptr<Serveur> serveur_;
};

TEST(RouteExtension, DonneLeDossierEtSaPresence) {
  struct Cas {
    const char* nom;
    const char* sous_dossier;  // relative to the temporary folder
    // What the folder holds: nullopt for no folder at all.
    std::optional<const char*> contenu;
    bool present;
  };
  const Cas cas[] = {
      {"extension installée", "programme/extension", "manifest.json", true},
      {"chemin avec espaces et accents", "Program Files/Ludavia é/extension", "manifest.json",
       true},
      {"dossier sans manifest.json", "programme/extension", "service_worker.js", false},
      {"manifest.json qui est un dossier", "programme/extension", "manifest.json/", false},
      {"dossier absent", "programme/extension", std::nullopt, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire tmp;
    const fs::path dossier = tmp / c.sous_dossier;
    if (c.contenu) {
      const std::string nom = *c.contenu;
      if (nom.ends_with('/'))
        fs::create_directories(dossier / nom);
      else {
        fs::create_directories(dossier);
        test::ecrire(dossier / nom, R"({"manifest_version":3})");
      }
    }
    ServeurExtension serveur(tmp, dossier);
    const auto r = envoyer(serveur.port, "GET", "/api/extension");
    ASSERT_EQ(r.statut, 200u);
    EXPECT_EQ(r.entete("Content-Type"), "application/json; charset=utf-8");
    const auto attendu = Document{{"dossier", dossier.string()}, {"present", c.present}};
    EXPECT_EQ(Document::parse(r.corps), attendu);
  }
}

// The path names the user's folders: only the program's own pages may read it.
TEST(RouteExtension, RegleOrigine) {
  test::DossierTemporaire tmp;
  fs::create_directories(tmp / "extension");
  test::ecrire(tmp / "extension" / "manifest.json", "{}");
  ServeurExtension serveur(tmp, tmp / "extension");
  const std::string propre = "http://127.0.0.1:" + std::to_string(serveur.port);
  struct Cas {
    std::optional<std::string> origine;
    unsigned statut;
  };
  const Cas cas[] = {
      {"http://evil.example", 403},
      {"chrome-extension://abcdefghijklmnopabcdefghijklmnop", 403},
      {"http://127.0.0.1:1", 403},
      {"null", 403},
      {propre, 200},
      {std::nullopt, 200},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("Origin " + c.origine.value_or("(absente)"));
    Entetes entetes;
    if (c.origine) entetes.emplace_back("Origin", *c.origine);
    const auto r = envoyer(serveur.port, "GET", "/api/extension", entetes);
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_EQ(r.corps.find(tmp.chemin().string()) != std::string::npos, c.statut == 200) << r.corps;
    // Not a companion route: no page of another origin may read the answer.
    EXPECT_FALSE(r.entete("Access-Control-Allow-Origin"));
  }
}

}  // namespace
}  // namespace ludavia::http
