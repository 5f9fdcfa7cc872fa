#include "triage/ouverture.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

#include "client_http.h"
#include "faux_chrome.h"
#include "programme_de_test.h"

namespace ludavia::triage {
namespace {

using Adresses = std::vector<std::string>;

std::string url_de(int id) { return "https://annuaire.example/c/" + std::to_string(id); }

// A contest with a prize of its own (so that no two are taken for one prize), worth `lot` when
// given, else an estimated 30 €.
Document concours(int id, std::string titre = "Jeu", std::string lot = "",
                  std::string url_finale = "") {
  if (lot.empty()) lot = std::string("Un prix") + char('a' + id % 26) + char('a' + id / 26 % 26);
  return {{"id", id},
          {"titre", std::move(titre)},
          {"lot", std::move(lot)},
          {"principe", "Remplissez le formulaire"},
          {"conditions", "Ouvert à tous"},
          {"url_finale", std::move(url_finale)},
          {"participation_url", url_de(id)}};
}
Document social(int id) { return concours(id, "Likez notre page Facebook"); }

Document liste_de(std::initializer_list<Document> c) {
  Document liste = Document::array();
  for (const Document& d : c) liste.push_back(d);
  return liste;
}

// The program's server with a real database, a contest server serving `liste`, and a browser
// that records what it is given: the fake Chrome when `avec_chrome`, else (Chrome missing) the
// fake default browser found through PATH.
struct Banc : test::ProgrammeDeTest {
  explicit Banc(const Document& liste, bool avec_chrome = false) : servis(liste) {
    servir(servis);
    contexte->candidats_chrome.emplace();
    if (avec_chrome) contexte->candidats_chrome->push_back(chrome.exe.string());
    recents = contexte->_OUVERTS_RECENTS;
    demarrer();
  }
  // The server goes before the fake browsers it may start.
  ~Banc() { serveur.reset(); }

  void retenir_tous() {
    for (const Document& c : servis)
      store->enregistrer_decision(c.at("id"), c.at("participation_url"), c.at("titre"), c.at("lot"),
                                  "manuel");
  }
  std::pair<unsigned, Document> ouvrir() {
    const auto r = test::envoyer(serveur->port(), "POST", "/api/ouvrir", {}, "{}");
    return {r.statut, r.recue ? Document::parse(r.corps) : Document()};
  }
  // The addresses handed to the fake default browser, sorted: each goes to a process of its
  // own, all started at once, so they are written down in any order. Waits until `n` are there,
  // then a little longer so that one too many would show too.
  Adresses par_defaut(std::size_t n) const {
    const auto lire = [this] {
      Adresses lignes;
      std::istringstream texte(std::filesystem::exists(trace_defaut) ? test::lire(trace_defaut)
                                                                     : "");
      for (std::string l; std::getline(texte, l);) lignes.push_back(l);
      return lignes;
    };
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lire().size() < n && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(n == 0 ? 300 : 100));
    Adresses lignes = lire();
    std::ranges::sort(lignes);
    return lignes;
  }
  std::string profil_enregistre(int id) {
    for (const Document& l : store->historique())
      if (l.at("participation_url") == url_de(id)) return l.at("profil").get<std::string>();
    return "(pas ouvert)";
  }

  test::FauxChrome chrome;
  std::filesystem::path trace_defaut = tmp / "navigateur.txt";
  test::VariableEnv trace{"LUDAVIA_TRACE_NAVIGATEUR", trace_defaut.string()};
  test::VariableEnv path{"PATH", std::string(FAUX_NAVIGATEUR) + ":" + std::getenv("PATH")};
  Document servis;
  std::shared_ptr<OuvertsRecents> recents;
};

TEST(Ouverture, SeulesLesDecisionsEnregistreesSOuvrent) {
  Banc banc(liste_de({concours(1), concours(2), concours(3)}));
  const Document rien =
      Document::parse(R"({"ok":true,"ouverts":0,"message":"Rien à ouvrir pour l'instant."})");
  // All three would be suggested "manuel" on the triage page, but none was confirmed.
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps, rien);
  EXPECT_TRUE(banc.par_defaut(0).empty());
  EXPECT_TRUE(banc.store->deja_ouverts().empty());

  const Document un = concours(1);
  test::envoyer(banc.serveur->port(), "POST", "/api/decision", {},
                Document{{"id", 1},
                         {"participation_url", url_de(1)},
                         {"titre", un["titre"]},
                         {"lot", un["lot"]},
                         {"decision", "manuel"}}
                    .dump());
  banc.store->enregistrer_decision(2, url_de(2), "Jeu", "", "aucune");
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps,
            Document::parse(R"({"ok":true,"ouverts":1,"message":"1 onglet(s) ouvert(s)."})"));
  EXPECT_EQ(banc.par_defaut(1), Adresses{url_de(1)});
  EXPECT_EQ(banc.store->deja_ouverts(), std::set<std::string>{url_de(1)});
  EXPECT_EQ(banc.profil_enregistre(1), "profil par défaut");
  EXPECT_EQ(banc.store->compter_social_24h(), 0);

  // Opened once, never again.
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps, rien);
}

TEST(Ouverture, OrdreParValeurEtAdresseDeLaPage) {
  Banc banc(liste_de({concours(1, "Jeu", "Un bon de 50 €", "https://organisateur.example/a"),
                      concours(2, "Jeu", "Une tablette de 300 €"),
                      concours(3, "Jeu", "Un robot de 150 €"),
                      concours(4, "Jeu", "Une console de 300 €")}));
  banc.retenir_tous();
  for (const Document& options :
       {Document{{"taille_lot", 5}}, Document{{"taille_lot", 5}, {"seuil_priorite_euros", 200}}}) {
    SCOPED_TRACE(options.dump());
    banc.reglages(options);
    std::vector<int> ids;
    for (const Document& c : concours_a_ouvrir(banc.dossiers, *banc.store))
      ids.push_back(c.at("id").get<int>());
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 3, 1}));
  }
  // The organiser's own page when known, else the listing's (the order of the batch is the
  // order above; the default browser gets all pages at once).
  banc.ouvrir();
  EXPECT_EQ(banc.par_defaut(4),
            (Adresses{url_de(2), url_de(3), url_de(4), "https://organisateur.example/a"}));
}

TEST(Ouverture, TailleDuLotSelonLeReglage) {
  Document liste = Document::array();
  for (int i = 0; i < 22; ++i) liste.push_back(concours(100 + i));
  struct Cas {
    Document options;
    std::size_t ouverts;
  };
  const Cas cas[] = {
      {Document::object(), 3},
      {{{"taille_lot", 0}}, 3},
      {{{"taille_lot", nullptr}}, 3},
      {{{"taille_lot", false}}, 3},
      {{{"taille_lot", ""}}, 3},
      {{{"taille_lot", 25}}, 20},
      {{{"taille_lot", -3}}, 1},
      {{{"taille_lot", "7"}}, 7},
      {{{"taille_lot", "0"}}, 1},
      {{{"taille_lot", 2.9}}, 2},
      {{{"taille_lot", 10}, {"mode_ouverture", "un"}}, 1},
      {{{"taille_lot", 4}, {"mode_ouverture", "lot"}}, 4},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.options.dump());
    Banc banc(liste);
    banc.retenir_tous();
    banc.reglages(c.options);
    const auto [statut, corps] = banc.ouvrir();
    EXPECT_EQ(statut, 200u);
    EXPECT_EQ(corps.at("ouverts"), c.ouverts);
    EXPECT_EQ(banc.par_defaut(c.ouverts).size(), c.ouverts);
    EXPECT_EQ(banc.store->deja_ouverts().size(), c.ouverts);
  }

  // A size that is no whole number fails the request, and nothing is opened.
  Banc banc(liste);
  banc.retenir_tous();
  banc.reglages({{"taille_lot", "sept"}});
  const auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(statut, 500u);
  EXPECT_EQ(corps.at("ok"), false);
  EXPECT_FALSE(corps.at("message").get<std::string>().empty());
  EXPECT_TRUE(banc.par_defaut(0).empty());
}

TEST(Ouverture, PlafondDesConcoursSociaux) {
  const std::string reportes_2 =
      " ⚠️ 2 concours social(aux) reporté(s) (plafond anti-bannissement atteint).";
  struct Cas {
    const char* nom;
    Document options;
    std::int64_t tampons_avant;
    Document lot;
    Adresses ouverts;
    std::string message;
    std::int64_t tampons_apres;
  };
  const Cas cas[] = {
      {"plafond atteint, le web passe",
       Document::object(),
       10,
       liste_de({social(1), concours(2), social(3)}),
       {url_de(2)},
       "1 onglet(s) ouvert(s)." + reportes_2,
       10},
      {"plafond atteint, rien que du social",
       {{"social_par_jour", 0}},
       10,
       liste_de({social(1), social(2)}),
       {},
       "Plafond réseaux sociaux atteint (10/24 h) : 2 concours social(aux) reporté(s) pour "
       "protéger vos comptes. Réessayez plus tard ou ajustez le plafond dans les réglages.",
       10},
      {"plafond négatif : aucun",
       {{"social_par_jour", -1}},
       10,
       liste_de({social(1), social(2)}),
       {url_de(1), url_de(2)},
       "2 onglet(s) ouvert(s).",
       12},
      {"plafond coupé",
       {{"limite_sociale_active", false}},
       10,
       liste_de({social(1), social(2)}),
       {url_de(1), url_de(2)},
       "2 onglet(s) ouvert(s).",
       12},
      {"plafond 3, un tampon",
       {{"social_par_jour", "3"}, {"taille_lot", 5}},
       1,
       liste_de({social(1), social(2), social(3), social(4)}),
       {url_de(1), url_de(2)},
       "2 onglet(s) ouvert(s)." + reportes_2,
       3},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Banc banc(c.lot);
    banc.retenir_tous();
    banc.reglages(c.options);
    banc.store->log_social(c.tampons_avant);
    const auto [statut, corps] = banc.ouvrir();
    EXPECT_EQ(statut, 200u);
    EXPECT_EQ(corps,
              (Document{{"ok", true}, {"ouverts", c.ouverts.size()}, {"message", c.message}}));
    EXPECT_EQ(banc.par_defaut(c.ouverts.size()), c.ouverts);
    EXPECT_EQ(banc.store->compter_social_24h(), c.tampons_apres);
    // Held-back contests stay retained and come first next time.
    EXPECT_EQ(banc.store->deja_ouverts().size(), c.ouverts.size());
  }
}

TEST(Ouverture, PlusieursProfilsOuUnSeul) {
  Banc banc(liste_de({social(1), social(2), concours(3)}), /*avec_chrome=*/true);
  banc.retenir_tous();
  banc.reglages({{"multi_profil_actif", true},
                 {"profils_chrome", {"Profile 1", "Default", "Profile 3"}},
                 {"taille_lot", 2}});
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(corps.at("ouverts"), 2);
  const auto lancements = banc.chrome.attendre(6);
  ASSERT_EQ(lancements.size(), 6u);
  std::vector<std::string> profils;
  for (const auto& l : lancements)
    for (const auto& a : l.commande)
      if (a.starts_with("--profile-directory=")) profils.push_back(a.substr(20));
  EXPECT_EQ(profils,
            (Adresses{"Profile 1", "Profile 1", "Default", "Default", "Profile 3", "Profile 3"}));
  // Each contest counts once, however many profiles it opened in.
  EXPECT_EQ(banc.store->compter_social_24h(), 2);
  EXPECT_EQ(banc.profil_enregistre(1), "Profile 1, Default, Profile 3");

  // Switched on without profiles: one profile, the single one.
  banc.reglages({{"multi_profil_actif", true},
                 {"profils_chrome", Document::array()},
                 {"profil_chrome", "Profile 7"}});
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("ouverts"), 1);
  const auto septieme = banc.chrome.attendre(7);
  ASSERT_EQ(septieme.size(), 7u);
  const auto& commande = septieme.back().commande;
  EXPECT_NE(std::ranges::find(commande, "--profile-directory=Profile 7"), commande.end());
  EXPECT_EQ(commande.back(), url_de(3));
  EXPECT_EQ(banc.profil_enregistre(3), "Profile 7");
}

TEST(Ouverture, LancementImpossible) {
  Banc banc(liste_de({concours(1), concours(2)}));
  banc.retenir_tous();
  const Document introuvable = Document::parse(
      R"({"ok":false,"message":"Chrome introuvable — vérifiez qu'il est installé."})");
  {
    // Neither Chrome nor a default browser to hand the pages to.
    test::VariableEnv sans_navigateur{"PATH", banc.tmp.chemin().string()};
    const auto [statut, corps] = banc.ouvrir();
    EXPECT_EQ(statut, 200u);
    EXPECT_EQ(corps, introuvable);
  }
  EXPECT_TRUE(banc.store->deja_ouverts().empty());
  // The pages may have opened all the same: the companion still recognises them.
  EXPECT_TRUE(banc.recents->_est_recemment_ouvert(url_de(1)));
  EXPECT_TRUE(banc.recents->_est_recemment_ouvert(url_de(2)));

  // The same contests make the next batch.
  const auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(corps.at("ouverts"), 2);
  EXPECT_EQ(banc.par_defaut(2), (Adresses{url_de(1), url_de(2)}));
}

TEST(Ouverture, EchecsDuServeurDeConcoursEtDeLaConfiguration) {
  Banc banc(liste_de({concours(1)}));
  banc.retenir_tous();
  std::uint16_t ferme = 0;
  {
    test::ServeurConcours temporaire([](const std::string&) { return test::Reponse{}; });
    ferme = temporaire.port();
  }
  banc.reglages(Document::object(), "http://127.0.0.1:" + std::to_string(ferme));
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(statut, 502u);
  EXPECT_EQ(corps.at("ok"), false);
  EXPECT_TRUE(corps.at("message").get<std::string>().starts_with("Serveur injoignable (")) << corps;

  test::ecrire(banc.dossiers.config(), "{ pas du JSON");
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(statut, 500u);
  EXPECT_EQ(corps.at("ok"), false);
  EXPECT_TRUE(banc.par_defaut(0).empty());
}

TEST(Ouverture, LesAutresRequetesSontServiesPendantLOuverture) {
  Banc banc(liste_de({concours(1), concours(2), concours(3)}), /*avec_chrome=*/true);
  banc.retenir_tous();
  auto ouverture = std::async(std::launch::async, [&] { return banc.ouvrir(); });
  ASSERT_FALSE(banc.chrome.attendre(1).empty());
  // Chrome got its first page; the two others follow 1.2 s apart.
  const auto r = test::envoyer(banc.serveur->port(), "GET", "/api/config");
  EXPECT_EQ(r.statut, 200u);
  EXPECT_EQ(ouverture.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(ouverture.get().second.at("ouverts"), 3);
}

}  // namespace
}  // namespace ludavia::triage
