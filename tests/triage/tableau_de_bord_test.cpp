/*
 * Checks the dashboard's history and statistics endpoints against a real local store. The fixture
 * wires a LocalStore whose clock reads an atomic second counter into an HTTP server on a free
 * port. `ouvrir` advances that clock by a minute before recording each opening, so every row has
 * its own time and the newest row is the last one opened. Tests then read `/api/historique` and
 * `/api/stats`, or post to `/api/gagne` and `/api/statut`, and compare the JSON they get back.
 */
#include "triage/tableau_de_bord.h"

#include <gtest/gtest.h>

#include <atomic>

#include "client_http.h"
#include "dossier_temporaire.h"
#include "http/serveur.h"

namespace ludavia::triage {
namespace {

namespace chr = std::chrono;

// The program's server with a real database whose clock the test moves, so that each opening
// has its own time.
class TableauDeBord : public ::testing::Test {
 protected:
  TableauDeBord() {
    std::filesystem::create_directories(tmp / "donnees");
    auto ctx = std::make_shared<http::Contexte>();
    ctx->dossiers = {tmp.chemin(), tmp / "donnees"};
    // The store asks this lambda for the current time, so moving `secondes` is the only way rows
    // get distinct dates.
    ctx->store = std::make_shared<store::LocalStore>(ctx->dossiers.base(), [this] {
      return chr::system_clock::time_point(chr::seconds(secondes.load()));
    });
    store = ctx->store;
    // Port 0 lets the server take a free port, read back later with `port()`.
    serveur = std::make_unique<http::Serveur>(ctx, 0);
    serveur->demarrer();
  }

  // Opens one contest a minute after the previous one, then gives it `statut`.
  void ouvrir(const std::string& url, const std::string& titre, const std::string& lot,
              const char* statut = "a_verifier") {
    // Advancing before recording gives the first opening 1,800,000,060 seconds and each later one
    // 60 more.
    secondes += 60;
    store->marquer_ouvert(
        Document::array({{{"id", 1}, {"participation_url", url}, {"titre", titre}, {"lot", lot}}}));
    store->marquer_statut(url, statut);
  }
  Document get(const char* cible) {
    const auto r = test::envoyer(serveur->port(), "GET", cible);
    // A non-200 answer is reported but still parsed, so the calling test carries on.
    EXPECT_EQ(r.statut, 200u) << r.ligne_statut;
    return Document::parse(r.corps);
  }
  std::vector<std::string> urls_historique() {
    std::vector<std::string> urls;
    const Document historique = get("/api/historique");
    for (const Document& l : historique.at("lignes"))
      urls.push_back(l.at("participation_url").get<std::string>());
    return urls;
  }

  test::DossierTemporaire tmp;
  // Atomic because the store's clock may be read from the server's threads while the test advances
  // it.
  std::atomic<long long> secondes{1'800'000'000};
  std::shared_ptr<store::LocalStore> store;
  std::unique_ptr<http::Serveur> serveur;
};

TEST_F(TableauDeBord, BaseVide) {
  // Compared as text, so the order of the keys in the empty statistics is part of what is checked.
  EXPECT_EQ(
      get("/api/stats").dump(),
      R"({"total":0,"statuts":{},"gagnes":0,"valeur_gagnee":0,"valeur_gagnee_estimee":false})");
  EXPECT_EQ(get("/api/historique").dump(), R"({"lignes":[]})");
}

TEST_F(TableauDeBord, UnLotParLigneALaPlaceDeSaDerniereOuverture) {
  ouvrir("https://a.example/robot", "Jeu A", "Un robot cuiseur multifonction", "valide");
  ouvrir("https://a.example/velo", "Jeu", "Un vélo électrique pliant");
  ouvrir("https://b.example/velo", "Jeu", "Un vélo électrique pliant", "non_participe");
  ouvrir("https://a.example/vide1", "", "");
  ouvrir("https://b.example/vide2", "", "", "");
  ouvrir("https://b.example/robot", "Jeu B", "Un robot cuiseur multifonction");
  ouvrir("https://c.example/velo", "Jeu", "Un vélo électrique pliant");

  // Seven openings, newest first: c/velo, b/robot, b/vide2, a/vide1, b/velo, a/velo, a/robot.
  const Document lignes = get("/api/historique").at("lignes");
  std::vector<std::string> urls;
  for (const Document& l : lignes) urls.push_back(l.at("participation_url").get<std::string>());
  // The robot shows its "valide" row at the place of its latest; the bike, never "valide", its
  // latest row; rows without a prize text are never merged.
  EXPECT_EQ(urls, (std::vector<std::string>{"https://c.example/velo", "https://a.example/robot",
                                            "https://b.example/vide2", "https://a.example/vide1"}));
  EXPECT_EQ(lignes[1].at("statut_participation"), "valide");
  const std::vector<std::string> champs = {
      "participation_url",  "titre", "lot",   "statut_participation",
      "date_participation", "gagne", "profil"};
  std::vector<std::string> noms;
  for (const auto& [nom, valeur] : lignes[0].items()) noms.push_back(nom);
  // Members are compared in order, so the history rows must keep this key order.
  EXPECT_EQ(noms, champs);

  // An empty status is counted under the empty text; most frequent first.
  const Document stats = get("/api/stats");
  EXPECT_EQ(stats.at("total"), 7);
  // Parsed into plain json so that the counts are compared without regard to key order, which the
  // next line checks separately.
  EXPECT_EQ(nlohmann::json::parse(stats.at("statuts").dump()),
            nlohmann::json::parse(R"({"a_verifier":4,"valide":1,"non_participe":1,"":1})"));
  EXPECT_EQ(stats.at("statuts").begin().key(), "a_verifier");
}

TEST_F(TableauDeBord, QuaranteLignesLuesAvantLaFusion) {
  // One word of its own per prize: "prixaa", "prixba", ...
  const auto lot = [](int i) {
    // For example, i = 0 gives "Un prixaa", 1 gives "Un prixba" and 27 gives "Un prixbb", so no
    // two of the 45 prizes match.
    return std::string("Un prix") + char('a' + i % 26) + char('a' + i / 26);
  };
  for (int i = 0; i < 45; ++i) ouvrir("https://a.example/" + std::to_string(i), "Jeu", lot(i));
  // The two latest share one prize: 40 rows read, 39 shown, the 6 oldest never read.
  ouvrir("https://b.example/44", "Jeu", lot(44));
  const auto urls = urls_historique();
  // The 40 newest rows are b/44 and a/44 down to a/6; b/44 and a/44 share a prize, leaving 39, and
  // a/0 to a/5 are never read.
  ASSERT_EQ(urls.size(), 39u);
  EXPECT_EQ(urls.front(), "https://b.example/44");
  EXPECT_EQ(urls[1], "https://a.example/43");
  EXPECT_EQ(urls.back(), "https://a.example/6");
}

TEST_F(TableauDeBord, TropheeSelonLaValeurDeVerite) {
  const std::string url = "https://a.example/jeu";
  ouvrir(url, "Jeu", "Un mug");
  const auto gagne = [&] { return get("/api/historique").at("lignes")[0].at("gagne"); };
  struct Cas {
    Document corps;
    int attendu;
  };
  // Any JSON value is taken by its truthiness: true, a non-empty string or array and non-zero
  // numbers win, while false, 0, "", {} and a missing `gagne` do not.
  const Cas cas[] = {
      {{{"participation_url", url}, {"gagne", true}}, 1},
      {{{"participation_url", url}, {"gagne", false}}, 0},
      {{{"participation_url", url}, {"gagne", "oui"}}, 1},
      {{{"participation_url", url}, {"gagne", 0}}, 0},
      {{{"participation_url", url}, {"gagne", Document::array({0})}}, 1},
      {{{"participation_url", url}, {"gagne", ""}}, 0},
      {{{"participation_url", url}, {"gagne", 2}}, 1},
      {{{"participation_url", url}, {"gagne", Document::object()}}, 0},
      {{{"participation_url", url}, {"gagne", 1}}, 1},
      {{{"participation_url", url}}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.dump());
    const auto r = test::envoyer(serveur->port(), "POST", "/api/gagne", {}, c.corps.dump());
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, R"({"ok":true})");
    EXPECT_EQ(gagne(), c.attendu);
  }
  // The last case cleared the win, so the statistics count none.
  EXPECT_EQ(get("/api/stats").at("gagnes"), 0);

  auto r = test::envoyer(serveur->port(), "POST", "/api/gagne", {},
                         R"({"participation_url":"https://inconnu.example/","gagne":true})");
  EXPECT_EQ(r.corps, R"({"ok":true})");
  // An unknown URL is acknowledged but adds no row: the total stays at the one contest opened.
  EXPECT_EQ(get("/api/stats").at("total"), 1);
  r = test::envoyer(serveur->port(), "POST", "/api/gagne", {}, R"({"gagne":true})");
  EXPECT_EQ(r.statut, 500u);
  EXPECT_EQ(r.corps, R"({"ok":false,"message":"participation_url manquante"})");
}

// The dashboard's participation buttons use the companion's status report with the contest's key.
TEST_F(TableauDeBord, ParticipationMarqueeALaMain) {
  ouvrir("https://a.example/1", "Jeu", "Un mug");
  ouvrir("https://a.example/2", "Jeu", "Un bol");
  for (const char* statut : {"valide", "non_participe", "valide"}) {
    SCOPED_TRACE(statut);
    const auto r = test::envoyer(
        serveur->port(), "POST", "/api/statut", {},
        Document{{"participation_url", "https://a.example/1"}, {"statut", statut}}.dump());
    EXPECT_EQ(r.corps, R"({"ok":true})");
    // Row 1 is a/1, because a/2 was opened later and is listed first.
    EXPECT_EQ(get("/api/historique").at("lignes")[1].at("statut_participation"), statut);
  }
  EXPECT_EQ(get("/api/stats").at("statuts"), Document::parse(R"({"a_verifier":1,"valide":1})"));
}

TEST_F(TableauDeBord, ValeurDesLotsGagnes) {
  const auto gagner = [&](const std::string& url) {
    test::envoyer(serveur->port(), "POST", "/api/gagne", {},
                  Document{{"participation_url", url}, {"gagne", true}}.dump());
  };
  const auto valeur = [&] {
    const Document s = get("/api/stats");
    return std::pair{s.at("valeur_gagnee").get<std::int64_t>(),
                     s.at("valeur_gagnee_estimee").get<bool>()};
  };
  ouvrir("https://a.example/1", "Jeu", "Une tablette d'une valeur de 1 250 €");
  ouvrir("https://a.example/2", "Jeu", "Un bon d'achat de 40 €");
  ouvrir("https://a.example/3", "Jeu", "Un mug");
  // Won only: the first two, both with a stated amount.
  gagner("https://a.example/1");
  gagner("https://a.example/2");
  // Amounts are read from the prize text, spaces included: 1250 for the tablet plus 40 for the
  // voucher gives 1290, with no estimate needed.
  EXPECT_EQ(valeur(), (std::pair<std::int64_t, bool>{1290, false}));
  // A prize without an amount is counted at its estimate, and the total says so.
  gagner("https://a.example/3");
  // The mug, stated without an amount, adds its estimate of 30, and the flag reports that the
  // total includes an estimate.
  EXPECT_EQ(valeur(), (std::pair<std::int64_t, bool>{1320, true}));
  EXPECT_EQ(get("/api/stats").at("gagnes"), 3);
}

}  // namespace
}  // namespace ludavia::triage
