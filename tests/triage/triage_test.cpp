/*
 * Runs the triage endpoint end to end against the program's own server and a real database. Each
 * test uses the fixture to pick what the contest server answers (servir) and which options are
 * stored (reglages), then reads the rows of GET /api/triage or posts to /api/decision and
 * /api/decisions. Tests also seed the shared store directly with seen dates, openings, statuses
 * and decisions before asking for rows, and then check the store afterwards. Both servir and
 * reglages must run before lignes, because each request reads the options and the contest answer
 * current at that moment.
 */
#include "triage/triage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "client_http.h"
#include "programme_en_essai.h"

namespace ludavia::triage {
namespace {

namespace chr = std::chrono;

// "JJ/MM/AAAA" of today plus `jours`, in local time, as the contest server writes dates.
std::string date_jjmmaaaa(int jours) {
  // Works in whole days on sys_days, so month and year boundaries are handled by chrono: -1 on the
  // first of a month gives the last day of the month before.
  const chr::sys_days jour = chr::sys_days(analysis::aujourdhui_local()) + chr::days(jours);
  const chr::year_month_day ymd(jour);
  char texte[16];
  // Day and month are zero-padded to two digits and the year to four, so 5 March 2030 gives
  // "05/03/2030"; the ten characters and the terminating NUL fit in the 16 bytes.
  std::snprintf(texte, sizeof texte, "%02u/%02u/%04d", unsigned(ymd.day()), unsigned(ymd.month()),
                int(ymd.year()));
  return texte;
}

// A contest record with the seven fields every record carries.
Document concours(int id, std::string titre, std::string lot, std::string url_finale = "") {
  // participation_url is built the same way as url_de, so tests can look up this record's dates
  // and decisions in the store by id.
  return {{"id", id},
          {"titre", std::move(titre)},
          {"lot", std::move(lot)},
          {"principe", "Remplissez le formulaire"},
          {"conditions", "Ouvert à tous"},
          {"url_finale", std::move(url_finale)},
          {"participation_url", "https://annuaire.example/c/" + std::to_string(id)}};
}

// Key under which the store files dates, openings, statuses and decisions; it must stay in step
// with the participation_url that concours writes.
std::string url_de(int id) { return "https://annuaire.example/c/" + std::to_string(id); }

// The program's server on a free port with a real database, and a contest server whose answer
// each test chooses.
class Triage : public ::testing::Test, public test::ProgrammeDeTest {
 protected:
  // Starting in the constructor means both servers are up before any test body calls servir,
  // reglages or store.
  Triage() { demarrer(); }

  test::ReponseBrute get_triage() { return test::envoyer(port, "GET", "/api/triage"); }
  // A non-200 status or a non-null erreur fails the test but does not stop it, so the rows are
  // still returned and later checks can report too.
  Document lignes() {
    const auto r = get_triage();
    EXPECT_EQ(r.statut, 200u) << r.ligne_statut;
    const Document doc = Document::parse(r.corps);
    EXPECT_TRUE(doc.at("erreur").is_null()) << doc.at("erreur");
    return doc.at("lignes");
  }
  // Linear search by id. nullptr means the contest produced no row, which tests compare against
  // directly. The pointer refers into lignes, so the caller must keep that Document alive.
  static const Document* ligne(const Document& lignes, int id) {
    for (const Document& l : lignes)
      if (l.at("id") == id) return &l;
    return nullptr;
  }
  // When no answer was received the body is an empty Document rather than a parse of nothing, so
  // the test's comparisons fail instead of throwing.
  std::pair<unsigned, Document> poster(const char* cible, const Document& corps) {
    const auto r =
        test::envoyer(port, "POST", cible, {{"Content-Type", "application/json"}}, corps.dump());
    return {r.statut, r.recue ? Document::parse(r.corps) : Document()};
  }
};

// Row 8 comes first because its value 1500 is read from the prize text, while "Un mug" gets the
// estimate 30 (valeur_estimee true). lien is url_finale when one is given, otherwise the listing
// page. The place is taken from the city in the title.
TEST_F(Triage, UneLigneAvecTousSesChampsDansLOrdre) {
  Document c = concours(7, "Places pour le concert à Saint-Étienne", "Un mug");
  c["date_fin"] = "31/12/2099";
  c["reponses"] = "B";
  Document sans_dates =
      concours(8, "Jeu", "Un séjour d'une valeur de 1500 €", "https://organisateur.example/jeu");
  servir({c, sans_dates});
  // Marking 7 as seen before the request fixes its date_import. That date is read back here so the
  // expected row can contain it, while 8's date is only written during the request.
  store->enregistrer_vus({url_de(7)});
  const auto vu = store->dates_import().at(url_de(7));

  const Document l = lignes();
  const Document attendu = Document::parse(R"J([
    {"id":8,"titre":"Jeu","lot":"Un séjour d'une valeur de 1500 €",
     "participation_url":"https://annuaire.example/c/8","valeur":1500,"valeur_estimee":false,
     "date_import":")J" + store->dates_import().at(url_de(8)) +
                                           R"J(","date_fin":"","date_ajout":"",
     "categorie":"web","decision":"manuel","auto":true,"raison":"lot intéressant (≥ 50€)",
     "lieu":null,"adresse_web":true,"prioritaire":false,
     "lien":"https://organisateur.example/jeu","reponses":""},
    {"id":7,"titre":"Places pour le concert à Saint-Étienne","lot":"Un mug",
     "participation_url":"https://annuaire.example/c/7","valeur":30,"valeur_estimee":true,
     "date_import":")J" + vu + R"J(","date_fin":"31/12/2099","date_ajout":"",
     "categorie":"inconnu","decision":"manuel","auto":true,"raison":"formulaire web",
     "lieu":"Saint-Étienne (Auvergne-Rhône-Alpes)","adresse_web":true,"prioritaire":false,
     "lien":"https://annuaire.example/c/7","reponses":"B"}])J");
  // Compared as text so that the order of the members counts too.
  EXPECT_EQ(l.dump(), attendu.dump());
}

// The settings here would reject all three contests, yet the stored decisions come out unchanged
// with auto false and an empty reason. Contest 3 was stored with an empty title, so its place has
// to come from the served title.
TEST_F(Triage, LesDecisionsStockeesNeSuiventPasLesReglages) {
  reglages({{"filtre_valeur_min", 100}, {"filtres_categories", {"voyage"}}});
  servir({concours(1, "Jeu", "1500 €"), concours(2, "Jeu", "Un mug"),
          concours(3, "Places pour un festival à Lyon", "1000 €")});
  store->enregistrer_decision(1, url_de(1), "Jeu", "1500 €", "aucune");
  store->enregistrer_decision(2, url_de(2), "Jeu", "Un mug", "manuel");
  store->enregistrer_decision(3, url_de(3), "", "", "manuel");

  const Document l = lignes();
  ASSERT_EQ(l.size(), 3u);
  for (const auto& [id, decision] : {std::pair{1, "aucune"}, {2, "manuel"}, {3, "manuel"}}) {
    SCOPED_TRACE(id);
    const Document* r = ligne(l, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->at("decision"), decision);
    EXPECT_EQ(r->at("auto"), false);
    EXPECT_EQ(r->at("raison"), "");
  }
  // The place is given for stored decisions too.
  EXPECT_EQ(ligne(l, 3)->at("lieu"), "Lyon (Auvergne-Rhône-Alpes)");
}

// Each case replaces both the settings and the answer, so exactly one row comes back and it is
// always a suggestion (auto true).
TEST_F(Triage, LesFiltresNeTouchentQueLesSuggestionsEtDansLeurOrdre) {
  const Document voyage = concours(1, "Gagnez un voyage", "Un voyage à Rome");
  const Document mug = concours(2, "Jeu", "Un mug");
  const Document maison = concours(3, "Jeu", "Un salon de jardin d'une valeur de 900 €");
  const Document exclu = concours(4, "Jeu", "Un mug", "https://www.exclu.example/jeu");
  struct Cas {
    const char* nom;
    Document options;
    Document contest;
    const char* decision;
    std::string raison;
  };
  // The cases cover several rules. A minimum given as text is read like a number, and a null
  // minimum means no minimum. The older single filtre_categorie applies when the list is missing
  // or empty, and a non-empty list wins over it. The minimum is checked before categories, but a
  // blacklist reason is kept even when the minimum would also reject. A text value threshold
  // changes the figure in the reason.
  const Cas cas[] = {
      {"valeur estimée sous le minimum",
       {{"filtre_valeur_min", 100}},
       mug,
       "aucune",
       "valeur < 100 €"},
      {"minimum écrit en texte", {{"filtre_valeur_min", "100"}}, mug, "aucune", "valeur < 100 €"},
      {"minimum nul", {{"filtre_valeur_min", nullptr}}, mug, "manuel", "formulaire web"},
      {"sans thème hors catégories",
       {{"filtres_categories", {"voyage"}}},
       mug,
       "aucune",
       "hors catégories choisies"},
      {"thème choisi",
       {{"filtres_categories", {"voyage"}}},
       voyage,
       "manuel",
       "lot intéressant (≥ 50€)"},
      {"le minimum passe avant les catégories",
       {{"filtre_valeur_min", 100}, {"filtres_categories", {"voyage"}}},
       mug,
       "aucune",
       "valeur < 100 €"},
      {"ancienne catégorie, thème choisi",
       {{"filtre_categorie", "maison"}},
       maison,
       "manuel",
       "lot intéressant (≥ 50€)"},
      {"ancienne catégorie, autre thème",
       {{"filtre_categorie", "maison"}},
       voyage,
       "aucune",
       "hors catégories choisies"},
      {"ancienne catégorie derrière une liste vide",
       {{"filtres_categories", Document::array()}, {"filtre_categorie", "maison"}},
       voyage,
       "aucune",
       "hors catégories choisies"},
      {"la liste l'emporte sur l'ancienne catégorie",
       {{"filtres_categories", {"voyage"}}, {"filtre_categorie", "maison"}},
       voyage,
       "manuel",
       "lot intéressant (≥ 50€)"},
      {"une suggestion « aucune » garde sa raison",
       {{"filtre_valeur_min", 100}, {"sites_exclus", {"exclu.example"}}},
       exclu,
       "aucune",
       "site indésirable (liste noire)"},
      {"seuil de valeur en texte",
       {{"seuil_valeur_euros", "20"}},
       mug,
       "manuel",
       "lot intéressant (≥ 20€)"},
  };
  // reglages and servir overwrite the previous case's state, so no case depends on the order of
  // the table.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    reglages(c.options);
    servir(Document::array({c.contest}));
    const Document l = lignes();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].at("decision"), c.decision);
    EXPECT_EQ(l[0].at("raison"), c.raison);
    EXPECT_EQ(l[0].at("auto"), true);
  }
}

// Expected survivors are: 1, which closes today and so is still open; 3, whose date cannot be read
// and which is kept; 9, the first listing of its prize; and 23, whose empty status is not an
// opening. Contest 2 closed yesterday, 4 is on the blocked network, 10 repeats 9's prize, and 20
// to 22 were opened with a status.
TEST_F(Triage, ConcoursEcartesEtDatesDePremiereVue) {
  Document aujourdhui = concours(1, "Jeu", "Un mug");
  aujourdhui["date_fin"] = date_jjmmaaaa(0);
  Document hier = concours(2, "Jeu", "Un bol");
  hier["date_fin"] = date_jjmmaaaa(-1);
  Document illisible = concours(3, "Jeu", "Une tasse");
  illisible["date_fin"] = "bientôt";
  Document facebook = concours(4, "Likez notre page Facebook", "Un stylo");
  Document doublon = concours(9, "Autre annuaire", "Un stylo plume gravé");
  Document original = concours(10, "Jeu", "Un stylo plume gravé");
  Document ouverts[4];
  const char* statuts[4] = {"a_verifier", "valide", "non_participe", ""};
  const char* lots[4] = {"Une lampe", "Un tapis", "Une chaise", "Un miroir"};
  // Each record is first marked opened and then given its status; the fourth gets "" to show that
  // an empty status does not count.
  for (int i = 0; i < 4; ++i) {
    ouverts[i] = concours(20 + i, "Jeu", lots[i]);
    store->marquer_ouvert(Document::array({ouverts[i]}));
    store->marquer_statut(url_de(20 + i), statuts[i]);
  }
  reglages({{"reseaux_bloques", {"facebook"}}});
  servir({aujourdhui, hier, illisible, facebook, doublon, original, ouverts[0], ouverts[1],
          ouverts[2], ouverts[3]});

  const Document l = lignes();
  std::vector<int> ids;
  for (const Document& r : l) ids.push_back(r.at("id").get<int>());
  std::ranges::sort(ids);
  // Closing today stays, closed yesterday goes; blocked network and opened contests go, but an
  // empty status is no opening; the second listing of one prize gives no row.
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 9, 23}));

  // Every contest of the answer is dated, skipped ones too; the duplicate is not.
  const auto dates = store->dates_import();
  // Dating happens for every record of the answer before any filtering, so excluded contests are
  // dated too. The duplicate 10 is dropped before that point.
  for (int id : {1, 2, 3, 4, 9, 20, 21, 22, 23}) EXPECT_TRUE(dates.contains(url_de(id))) << id;
  EXPECT_FALSE(dates.contains(url_de(10)));
}

// Rows are sorted by value, highest first: 900 (2), 900 euros (6), 600 (5), 100 (1), 100 euros
// (4), and then the mug estimated at 30 (3). Ties keep the served order, so 2 comes before 6 and 1
// before 4. None of the four forms of seuil_priorite_euros changes this order.
TEST_F(Triage, OrdreParValeurStableEtSeuilDePrioriteSansEffet) {
  servir({concours(1, "Jeu", "100 €"), concours(2, "Jeu", "900 €"), concours(3, "Jeu", "Un mug"),
          concours(4, "Jeu", "100 euros"), concours(5, "Jeu", "600 €"),
          concours(6, "Jeu", "Bons d'achat de 900 euros")});
  std::vector<std::vector<int>> ordres;
  for (const Document& options :
       {Document::object(), Document{{"seuil_priorite_euros", 500}},
        Document{{"seuil_priorite_euros", "500"}}, Document{{"seuil_priorite_euros", nullptr}}}) {
    reglages(options);
    std::vector<int> ordre;
    for (const Document& r : lignes()) ordre.push_back(r.at("id").get<int>());
    ordres.push_back(ordre);
  }
  EXPECT_EQ(ordres[0], (std::vector<int>{2, 6, 5, 1, 4, 3}));
  for (std::size_t i = 1; i < ordres.size(); ++i) EXPECT_EQ(ordres[i], ordres[0]) << i;
}

// With 500, both 900 and 500 are priority, so the comparison includes the threshold itself. With
// "30", the mug's estimated 30 also qualifies, which shows that text thresholds and estimated
// values both take part. A threshold of 0 or null marks nothing.
TEST_F(Triage, MarqueurDePriorite) {
  servir({concours(1, "Jeu", "900 €"), concours(2, "Jeu", "500 €"), concours(3, "Jeu", "Un mug")});
  struct Cas {
    Document seuil;
    std::vector<bool> prioritaires;  // rows 1, 2, 3
  };
  const Cas cas[] = {{500, {true, true, false}},
                     {"30", {true, true, true}},
                     {0, {false, false, false}},
                     {nullptr, {false, false, false}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.seuil.dump());
    reglages({{"seuil_priorite_euros", c.seuil}});
    const Document l = lignes();
    for (int id = 1; id <= 3; ++id)
      EXPECT_EQ(ligne(l, id)->at("prioritaire"), c.prioritaires[id - 1]);
  }
}

// Contest 1's organiser address has no scheme, but its listing page does, so it can still be
// opened. Contest 2 has no address with a scheme at all. Contest 3 has only a javascript: address
// and an empty listing page. Contest 4's https address is used as is.
TEST_F(Triage, AdresseWebPourOuvrir) {
  Document sans_schema = concours(1, "Jeu", "Un mug", "facebook.com/marque/posts/1");
  Document aucune = concours(2, "Jeu", "Un bol", "facebook.com/marque/posts/2");
  aucune["participation_url"] = "annuaire.example/c/2";
  Document javascript = concours(3, "Jeu", "Un pot", "javascript:alert(1)");
  javascript["participation_url"] = "";
  servir({sans_schema, aucune, javascript,
          concours(4, "Jeu", "Une tasse", "https://organisateur.example/jeu")});
  const Document l = lignes();
  // The listing's own page stands in for an organiser's address a browser cannot be given.
  EXPECT_EQ(ligne(l, 1)->at("adresse_web"), true);
  EXPECT_EQ(ligne(l, 2)->at("adresse_web"), false);
  EXPECT_EQ(ligne(l, 3)->at("adresse_web"), false);
  EXPECT_EQ(ligne(l, 4)->at("adresse_web"), true);
}

// Contest 1 (300 €) and contest 4 (800 €) reach the social threshold. Contest 2's pen, with its
// low estimated value, does not. Contest 3 is on Instagram, which is not blocked.
TEST_F(Triage, ReseauBloqueMaisLotAuDessusDuSeuilSocial) {
  const Document gros = concours(1, "Likez notre page Facebook", "Un vélo de 300 €");
  const Document petit = concours(2, "Likez notre page Facebook", "Un stylo");
  const Document insta = concours(3, "Suivez-nous sur Instagram", "Un stylo bille");
  Document exclu = concours(4, "Likez notre page Facebook", "Une télé de 800 €",
                            "https://www.exclu.example/jeu");
  servir({gros, petit, insta, exclu});
  // Reads the rows again on every call, so each check sees the settings stored just before it.
  const auto ids = [this] {
    std::vector<int> v;
    for (const Document& r : lignes()) v.push_back(r.at("id").get<int>());
    std::ranges::sort(v);
    return v;
  };
  // Without a threshold every contest of a blocked network stays out.
  for (const Document& seuil : {Document(0), Document(nullptr), Document("")}) {
    SCOPED_TRACE(seuil.dump());
    reglages({{"reseaux_bloques", {"facebook"}}, {"seuil_social_euros", seuil}});
    EXPECT_EQ(ids(), (std::vector<int>{3}));
  }
  reglages({{"reseaux_bloques", {"facebook"}},
            {"seuil_social_euros", 200},
            {"sites_exclus", {"exclu.example"}}});
  const Document l = lignes();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(ligne(l, 1)->at("decision"), "manuel");
  EXPECT_EQ(ligne(l, 1)->at("raison"), "lot ≥ 200€ : gardé malgré Facebook bloqué");
  EXPECT_EQ(ligne(l, 1)->at("categorie"), "social");
  EXPECT_EQ(ligne(l, 2), nullptr);
  // The network's threshold lets the contest in; the other rules still apply to it.
  EXPECT_EQ(ligne(l, 4)->at("decision"), "aucune");
  EXPECT_EQ(ligne(l, 4)->at("raison"), "site indésirable (liste noire)");
  EXPECT_EQ(ligne(l, 3)->at("raison"), "formulaire web");
  // Once the network threshold lets contest 1 in, the value minimum applies to it like to any
  // other suggestion, and its reason changes.
  reglages(
      {{"reseaux_bloques", {"facebook"}}, {"seuil_social_euros", 200}, {"filtre_valeur_min", 500}});
  EXPECT_EQ(ligne(lignes(), 1)->at("raison"), "valeur < 500 €");
}

// Failures are reported with status 200, an empty row list and a message in erreur. When there is
// no failure, erreur is null even if there are no rows.
TEST_F(Triage, ErreursDuServeurEtDesDonnees) {
  // Nothing listens on the contest server's port once it has been released.
  std::uint16_t ferme = 0;
  {
    // The server is destroyed at the end of this block, so its port is released and a later
    // connection to it is refused.
    test::ServeurConcours temporaire([](const std::string&) { return test::Reponse{}; });
    ferme = temporaire.port();
  }
  reglages(Document::object(), "http://127.0.0.1:" + std::to_string(ferme));
  auto r = get_triage();
  ASSERT_EQ(r.statut, 200u);
  Document doc = Document::parse(r.corps);
  EXPECT_EQ(doc.at("lignes"), Document::array());
  EXPECT_TRUE(doc.at("erreur").get<std::string>().starts_with("Serveur injoignable (")) << doc;

  reglages(Document::object());
  servir(Document::array());
  doc = Document::parse(get_triage().corps);
  EXPECT_EQ(doc, Document::parse(R"({"lignes":[],"erreur":null})"));

  // Settings that cannot be read and records missing a field are said on the page.
  Document incomplet = concours(1, "Jeu", "Un mug");
  incomplet.erase("principe");
  const Document un = Document::array({concours(1, "Jeu", "Un mug")});
  // Each case alone must give no rows and a message: a minimum that is not a number, a null
  // depuis_jours, a negative threshold given as text, and a record without principe.
  const std::pair<Document, Document> illisibles[] = {
      {{{"filtre_valeur_min", "cent"}}, un},
      {{{"depuis_jours", nullptr}}, un},
      {{{"seuil_valeur_euros", "-5"}}, un},
      {Document::object(), Document::array({incomplet})},
  };
  for (const auto& [options, liste] : illisibles) {
    SCOPED_TRACE(options.dump() + liste.dump());
    reglages(options);
    servir(liste);
    r = get_triage();
    ASSERT_EQ(r.statut, 200u);
    doc = Document::parse(r.corps);
    EXPECT_EQ(doc.at("lignes"), Document::array());
    ASSERT_TRUE(doc.at("erreur").is_string());
    EXPECT_FALSE(doc.at("erreur").get<std::string>().empty());
  }
  // doc still holds the last case of the loop, the record without principe, whose exact message is
  // checked here.
  EXPECT_EQ(doc.at("erreur"), "Concours reçu sans le champ « principe ».");
}

// A single decision with a value outside the accepted set, or a body that is an array, is answered
// with 500. A missing participation_url is answered with 400 and its own message. A list is
// refused whole only over a missing participation_url. An item with an invalid decision is skipped
// while the rest are stored and the answer is still ok.
TEST_F(Triage, EnregistrementDesDecisions) {
  const Document item = {{"id", 1},
                         {"participation_url", url_de(1)},
                         {"titre", "Jeu"},
                         {"lot", "Un mug"},
                         {"decision", "manuel"}};
  auto [statut, corps] = poster("/api/decision", item);
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps, Document::parse(R"({"ok":true})"));
  EXPECT_EQ(store->decisions_connues().at(url_de(1)).at("decision"), "manuel");

  struct Echec {
    Document corps;
    const char* message;
  };
  Document peut_etre = item;
  peut_etre["participation_url"] = url_de(2);
  peut_etre["decision"] = "peut-être";
  Document sans_url = item;
  sans_url.erase("participation_url");
  for (const Echec& e :
       {Echec{peut_etre, "décision invalide"}, Echec{Document::array(), "décision invalide"}}) {
    SCOPED_TRACE(e.corps.dump());
    std::tie(statut, corps) = poster("/api/decision", e.corps);
    EXPECT_EQ(statut, 500u);
    EXPECT_EQ(corps, (Document{{"ok", false}, {"message", e.message}}));
  }
  std::tie(statut, corps) = poster("/api/decision", sans_url);
  EXPECT_EQ(statut, 400u);
  EXPECT_EQ(corps,
            (Document{{"ok", false},
                      {"message", "Décision refusée : « participation_url » manquante ou vide."}}));
  // The rejected "peut-être" decision for url 2 left nothing in the store.
  EXPECT_FALSE(store->decisions_connues().contains(url_de(2)));

  // Without a title or a prize the decision is still stored.
  std::tie(statut, corps) = poster(
      "/api/decision", {{"id", 3}, {"participation_url", url_de(3)}, {"decision", "aucune"}});
  EXPECT_EQ(corps, Document::parse(R"({"ok":true})"));
  EXPECT_EQ(store->decisions_connues().at(url_de(3)).at("decision"), "aucune");

  Document quatre = item, cinq = peut_etre, six = item;
  quatre["participation_url"] = url_de(4);
  cinq["participation_url"] = url_de(5);
  six.erase("participation_url");
  std::tie(statut, corps) = poster("/api/decisions", {{"items", {quatre, cinq}}});
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps, Document::parse(R"({"ok":true})"));
  // A body without items is accepted as an empty list.
  std::tie(statut, corps) = poster("/api/decisions", Document::object());
  EXPECT_EQ(corps, Document::parse(R"({"ok":true})"));
  Document sept = item;
  sept["participation_url"] = url_de(7);
  std::tie(statut, corps) = poster("/api/decisions", {{"items", {sept, six}}});
  EXPECT_EQ(statut, 400u);
  EXPECT_EQ(corps,
            (Document{{"ok", false},
                      {"message", "Décision refusée : « participation_url » manquante ou vide."}}));

  const auto connues = store->decisions_connues();
  EXPECT_EQ(connues.at(url_de(4)).at("decision"), "manuel");
  EXPECT_FALSE(connues.contains(url_de(5)));
  // A list with a bad item is refused whole: the good item before it is not stored either.
  EXPECT_FALSE(connues.contains(url_de(7)));
  // Only the decisions for urls 1, 3 and 4 were stored.
  EXPECT_EQ(connues.size(), 3u);
}

}  // namespace
}  // namespace ludavia::triage
