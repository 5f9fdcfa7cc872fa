#include "triage/ouverture.h"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <sstream>
#include <thread>

#include "client_http.h"
#include "faux_chrome.h"
#include "programme_en_essai.h"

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
    recents = contexte->ouverts_recents;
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
  // All three are suggested "manuel" on the triage page, but none was confirmed: the answer
  // says where they wait.
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps, Document::parse(R"({"ok":true,"ouverts":0,"message":"Rien à ouvrir : 3 )"
                                   R"(concours suggérés attendent votre validation dans « )"
                                   R"(Choix des lots ».","suggestions_en_attente":3})"));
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
  EXPECT_EQ(
      corps,
      Document::parse(R"({"ok":true,"ouverts":1,"message":"1 onglet(s) ouvert(s).","onglets":1})"));
  EXPECT_EQ(banc.par_defaut(1), Adresses{url_de(1)});
  EXPECT_EQ(banc.store->deja_ouverts(), std::set<std::string>{url_de(1)});
  EXPECT_EQ(banc.profil_enregistre(1), "profil par défaut");
  EXPECT_EQ(banc.store->compter_social_24h(), 0);

  // Opened once, never again; the one left is still only a suggestion.
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("message"),
            "Rien à ouvrir : 1 concours suggéré attend votre validation dans "
            "« Choix des lots ».");
  EXPECT_EQ(corps.at("suggestions_en_attente"), 1);

  // A contest suggested "Non merci" (here by the value filter) waits for nothing.
  banc.reglages({{"filtre_valeur_min", 100}});
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps, Document::parse(
                       R"({"ok":true,"ouverts":0,"message":"Rien à ouvrir pour l'instant."})"));
  EXPECT_EQ(banc.par_defaut(1), Adresses{url_de(1)});
}

TEST(Ouverture, CeQueLeCompteDesSuggestionsLaisseDeCote) {
  const Document rien =
      Document::parse(R"({"ok":true,"ouverts":0,"message":"Rien à ouvrir pour l'instant."})");
  // The triage page refuses a record without all its fields; the opening has nothing to say of it.
  Document incomplet = concours(1);
  incomplet.erase("principe");
  // A suggestion that could not be opened once validated is not worth validating.
  Document sans_adresse = concours(2);
  sans_adresse["participation_url"] = "annuaire.example/c/2";
  for (const Document& c : {incomplet, sans_adresse}) {
    SCOPED_TRACE(c.dump());
    Banc banc(liste_de({c}));
    const auto [statut, corps] = banc.ouvrir();
    EXPECT_EQ(statut, 200u);
    EXPECT_EQ(corps, rien);
  }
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

TEST(Ouverture, UneAdresseInutilisableNeBloqueRien) {
  // The organiser's address lacks its scheme: the listing's page is opened instead.
  Document sans_schema = concours(1, "Jeu", "Un séjour de 900 €", "facebook.com/marque/posts/1");
  // Neither address can be given to a browser.
  Document aucune = concours(2, "Jeu sans adresse", "Une télé de 800 €", "facebook.com/m/2");
  aucune["participation_url"] = "annuaire.example/c/2";
  Banc banc(liste_de({aucune, sans_schema, concours(3), concours(4)}));
  banc.retenir_tous();
  banc.reglages({{"taille_lot", 2}});
  const std::string laisse =
      " ⚠️ 1 concours sans adresse web valide laissé de côté : Jeu sans adresse.";

  // The contest without an address, first by value, takes no place in the batch.
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps, (Document{{"ok", true},
                             {"ouverts", 2},
                             {"message", "2 onglet(s) ouvert(s)." + laisse},
                             {"onglets", 2},
                             {"sans_adresse", {"Jeu sans adresse"}}}));
  EXPECT_EQ(banc.par_defaut(2), (Adresses{url_de(1), url_de(3)}));
  // The next batch goes on behind it, and it is never marked opened.
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("message"), "1 onglet(s) ouvert(s)." + laisse);
  EXPECT_EQ(banc.par_defaut(3), (Adresses{url_de(1), url_de(3), url_de(4)}));
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("ok"), true);
  EXPECT_EQ(corps.at("ouverts"), 0);
  EXPECT_EQ(corps.at("message"), "Rien à ouvrir pour l'instant." + laisse);
  EXPECT_EQ(banc.store->deja_ouverts(), (std::set<std::string>{url_de(1), url_de(3), url_de(4)}));

  // Once declined, it is named no more.
  banc.store->enregistrer_decision(2, "annuaire.example/c/2", "", "", "aucune");
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps, Document::parse(
                       R"({"ok":true,"ouverts":0,"message":"Rien à ouvrir pour l'instant."})"));
}

TEST(Ouverture, LePlafondSocialLaissePasserLeWebQuiSuit) {
  Banc banc(liste_de({social(1), social(2), social(3), concours(4), concours(5), concours(6)}));
  banc.retenir_tous();
  banc.reglages({{"taille_lot", 2}});
  banc.store->log_social(10);
  // The batch fills with the web contests behind the held-back social ones.
  auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(corps.at("message"),
            "2 onglet(s) ouvert(s). ⚠️ 3 concours social(aux) reporté(s) (plafond "
            "anti-bannissement atteint).");
  EXPECT_EQ(banc.par_defaut(2), (Adresses{url_de(4), url_de(5)}));
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("ouverts"), 1);
  EXPECT_EQ(banc.par_defaut(3), (Adresses{url_de(4), url_de(5), url_de(6)}));
  EXPECT_EQ(banc.store->compter_social_24h(), 10);
  // The social ones stay retained and come first once the cap allows.
  banc.reglages({{"taille_lot", 2}, {"social_par_jour", 12}});
  std::tie(statut, corps) = banc.ouvrir();
  EXPECT_EQ(corps.at("message"), "2 onglet(s) ouvert(s).");
  EXPECT_EQ(banc.par_defaut(5).size(), 5u);
  EXPECT_TRUE(banc.store->deja_ouverts().contains(url_de(1)));
  EXPECT_TRUE(banc.store->deja_ouverts().contains(url_de(2)));
}

TEST(Ouverture, ReseauBloqueOuvertSiLeLotAtteintLeSeuilSocial) {
  Banc banc(liste_de({concours(1, "Likez notre page Facebook", "Un vélo de 300 €"),
                      concours(2, "Likez notre page Facebook", "Un stylo"), concours(3)}));
  banc.retenir_tous();
  banc.reglages({{"reseaux_bloques", {"facebook"}}, {"seuil_social_euros", 200}});
  std::vector<int> ids;
  for (const Document& c : concours_a_ouvrir(banc.dossiers, *banc.store))
    ids.push_back(c.at("id").get<int>());
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  // Still a social contest: it is stamped for the cap.
  const auto [statut, corps] = banc.ouvrir();
  EXPECT_EQ(corps.at("ouverts"), 2);
  EXPECT_EQ(banc.par_defaut(2), (Adresses{url_de(1), url_de(3)}));
  EXPECT_EQ(banc.store->compter_social_24h(), 1);
}

// A day's whole loop: every retained contest with a web address opens, in as few clicks as the
// batch size and the cap allow, and the queue never stalls.
TEST(Ouverture, JusquAuBoutDeLaFile) {
  Document liste = Document::array();
  Adresses web;
  for (int i = 0; i < 60; ++i) {
    Document c = i % 4 == 1 ? social(i) : concours(i);
    if (i % 20 == 7) {
      c["participation_url"] = "annuaire.example/sans-schema/" + std::to_string(i);
      c["url_finale"] = "";
    } else if (i % 4 != 1) {
      web.push_back(url_de(i));
    }
    liste.push_back(std::move(c));
  }
  ASSERT_EQ(web.size(), 42u);  // 15 social, 3 without an address
  Banc banc(liste);
  banc.reglages({{"taille_lot", 5}, {"social_par_jour", 10}});
  // "Validate all" on the triage page stores every row's decision.
  Document items = Document::array();
  for (const Document& c : liste)
    items.push_back({{"id", c["id"]},
                     {"participation_url", c["participation_url"]},
                     {"titre", c["titre"]},
                     {"lot", c["lot"]},
                     {"decision", "manuel"}});
  ASSERT_EQ(test::envoyer(banc.serveur->port(), "POST", "/api/decisions", {},
                          Document{{"items", items}}.dump())
                .statut,
            200u);

  std::size_t ouverts = 0;
  int clics = 0;
  Document corps;
  do {
    ++clics;
    corps = banc.ouvrir().second;
    ASSERT_EQ(corps.at("ok"), true) << corps;
    ouverts += corps.at("ouverts").get<std::size_t>();
  } while (corps.at("ouverts") != 0 && clics < 30);
  // 42 web and 10 social contests, five at a time, then one click that says why it stops.
  EXPECT_EQ(ouverts, 52u);
  EXPECT_EQ(clics, 12);
  EXPECT_TRUE(corps.at("message").get<std::string>().starts_with(
      "Plafond réseaux sociaux atteint (10/24 h) : 5 concours social(aux) reporté(s)"))
      << corps;
  EXPECT_EQ(corps.at("sans_adresse").size(), 3u);
  const Adresses lancees = banc.par_defaut(52);
  ASSERT_EQ(lancees.size(), 52u);
  for (const std::string& url : web) EXPECT_TRUE(std::ranges::binary_search(lancees, url)) << url;
  EXPECT_EQ(banc.store->compter_social_24h(), 10);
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
    Document attendu{{"ok", true}, {"ouverts", c.ouverts.size()}, {"message", c.message}};
    if (!c.ouverts.empty()) attendu["onglets"] = c.ouverts.size();
    EXPECT_EQ(corps, attendu);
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
  EXPECT_EQ(corps.at("onglets"), 6);
  EXPECT_EQ(corps.at("message"), "2 concours ouverts dans 3 profils (6 onglets).");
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
  EXPECT_EQ(corps.at("message"), "1 onglet(s) ouvert(s).");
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
  EXPECT_TRUE(banc.recents->est_recemment_ouvert(url_de(1)));
  EXPECT_TRUE(banc.recents->est_recemment_ouvert(url_de(2)));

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

TEST(Ouverture, LaPageSuitLAvancementProfilParProfil) {
  Banc banc(liste_de({concours(1), concours(2)}), /*avec_chrome=*/true);
  banc.retenir_tous();
  banc.reglages({{"multi_profil_actif", true}, {"profils_chrome", {"Profile 1", "", "Default"}}});
  const auto etat = [&] {
    return Document::parse(test::envoyer(banc.port, "GET", "/api/ouverture/etat").corps);
  };
  EXPECT_EQ(etat().at("en_cours"), false);

  // Two profiles (the unnamed one is skipped), two pages each, 1.2 s between pages and 0.8 s
  // after each profile: about four seconds to watch.
  std::thread ouverture([&] { banc.ouvrir(); });
  std::vector<std::array<std::int64_t, 4>> vus;
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (Document e = etat(); std::chrono::steady_clock::now() < fin; e = etat()) {
    if (!vus.empty() && e.at("en_cours") == false) break;
    if (e.at("en_cours") == true) {
      const std::array<std::int64_t, 4> v{e.at("profil"), e.at("profils"), e.at("onglet"),
                                          e.at("onglets")};
      if (vus.empty() || vus.back() != v) vus.push_back(v);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ouverture.join();
  // Every step that lasts is seen, in order: each page handed over, profile by profile. (The
  // start of a turn lasts only until its first page is handed over, at once.)
  using Etape = std::array<std::int64_t, 4>;
  std::erase_if(vus, [](const Etape& e) {
    return e == Etape{1, 2, 0, 4} || e == Etape{2, 2, 2, 4};
  });
  EXPECT_EQ(vus, (std::vector<Etape>{{1, 2, 1, 4}, {1, 2, 2, 4}, {2, 2, 3, 4}, {2, 2, 4, 4}}));
  EXPECT_EQ(etat(),
            Document::parse(R"({"en_cours":false,"profil":2,"profils":2,"onglet":4,"onglets":4})"));
}

TEST(Ouverture, ProchaineOuvertureAnnonceeSansRienOuvrir) {
  Document sans_adresse = concours(3, "Jeu", "Un mug", "javascript:alert(1)");
  sans_adresse["participation_url"] = "concours-3";
  Banc banc(liste_de({social(1), concours(2), sans_adresse, social(4)}), /*avec_chrome=*/true);
  banc.retenir_tous();
  banc.reglages({{"taille_lot", 5}, {"social_par_jour", 1}});
  const auto prochaine = [&] {
    const auto r = test::envoyer(banc.port, "GET", "/api/ouverture/prochaine");
    EXPECT_EQ(r.statut, 200u);
    return Document::parse(r.corps);
  };
  // One social contest allowed today; the third has no address to open.
  EXPECT_EQ(prochaine(), Document::parse(R"({"ok":true,"concours":2,"web":1,"sociaux":1,)"
                                         R"("reportes":1,"sans_adresse":1,"profils":1,)"
                                         R"("onglets":2})"));
  EXPECT_TRUE(banc.chrome.attendre(0).empty());
  EXPECT_TRUE(banc.store->deja_ouverts().empty());
  EXPECT_EQ(banc.ouvrir().second.at("ouverts"), 2);
  EXPECT_EQ(prochaine().at("concours"), 0);

  // An unreachable contest server is said as the opening would say it.
  banc.repondre(test::reponse_http(503, "Service Unavailable", "indisponible"));
  const auto r = test::envoyer(banc.port, "GET", "/api/ouverture/prochaine");
  EXPECT_EQ(r.statut, 502u);
  EXPECT_EQ(Document::parse(r.corps).at("ok"), false);
}

TEST(Ouverture, UnConcoursOuvertDepuisLaListeSansEtreNote) {
  Banc banc(liste_de({concours(1)}), /*avec_chrome=*/true);
  banc.reglages({{"profil_chrome", "Profile 2"}});
  const auto ouvrir_concours = [&](const Document& corps) {
    const auto r = test::envoyer(banc.port, "POST", "/api/ouvrir-concours", {}, corps.dump());
    return std::pair{r.statut, Document::parse(r.corps)};
  };
  auto [statut, corps] = ouvrir_concours({{"url", "https://organisateur.example/jeu?id=1"}});
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps,
            Document::parse(R"({"ok":true,"message":"Page du concours ouverte dans Chrome."})"));
  const auto lancements = banc.chrome.attendre(1);
  ASSERT_EQ(lancements.size(), 1u);
  const auto& commande = lancements.front().commande;
  EXPECT_NE(std::ranges::find(commande, "--profile-directory=Profile 2"), commande.end());
  EXPECT_EQ(commande.back(), "https://organisateur.example/jeu?id=1");
  EXPECT_TRUE(banc.store->deja_ouverts().empty());
  EXPECT_EQ(banc.store->compter_social_24h(), 0);

  // In multi-profile mode, the first profile an opening would use.
  banc.reglages({{"multi_profil_actif", true}, {"profils_chrome", {"", "Profile 4", "Default"}}});
  ouvrir_concours({{"url", "https://organisateur.example/b"}});
  const auto deux = banc.chrome.attendre(2);
  ASSERT_EQ(deux.size(), 2u);
  EXPECT_NE(std::ranges::find(deux.back().commande, "--profile-directory=Profile 4"),
            deux.back().commande.end());

  // Nothing but a web address reaches the launcher.
  for (const Document& url : {Document("javascript:alert(1)"), Document("file:///etc/passwd"),
                              Document("--disable-web-security"), Document(12), Document(""),
                              Document("https://a.example/" + std::string(9000, 'x'))}) {
    std::tie(statut, corps) = ouvrir_concours({{"url", url}});
    EXPECT_EQ(statut, 400u) << url;
    EXPECT_EQ(corps.at("message"), "Adresse non valide : ce concours ne peut pas être ouvert.");
  }
  EXPECT_EQ(banc.chrome.attendre(2).size(), 2u);
  // A foreign page may not use it.
  EXPECT_EQ(test::envoyer(banc.port, "POST", "/api/ouvrir-concours",
                          {{"Origin", "https://pirate.example"}},
                          R"({"url":"https://organisateur.example/jeu"})")
                .statut,
            403u);
}

}  // namespace
}  // namespace ludavia::triage
