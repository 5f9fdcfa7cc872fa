/*
 * Checks the settings endpoints against the running program: `/api/config` must refuse, with the
 * offending field named, any save that would break the loop and leave the stored settings
 * untouched, and `/api/tester-connexion` must query a contest server with the typed fields without
 * recording anything. The fixture starts the program once per test and posts JSON bodies to its
 * port. Fake contest servers stand in for the remote service and capture the request line they
 * receive.
 */
#include "triage/reglages.h"

#include <gtest/gtest.h>

#include <mutex>

#include "client_http.h"
#include "programme_en_essai.h"
#include "store/config.h"

namespace ludavia::triage {
namespace {

class Reglages : public ::testing::Test, public test::ProgrammeDeTest {
 protected:
  // The program is started before any test body runs, so `port`, `dossiers` and `store` are ready
  // for use.
  Reglages() { demarrer(); }

  std::pair<unsigned, Document> poster(const char* cible, const Document& corps) {
    const auto r = test::envoyer(port, "POST", cible, {}, corps.dump());
    // When no response arrives, an empty Document is returned instead of parsing, so callers can
    // still compare the status.
    return {r.statut, r.recue ? Document::parse(r.corps) : Document()};
  }
};

TEST_F(Reglages, UnEnregistrementQuiCasseraitLaBoucleEstRefuse) {
  struct Cas {
    Document cfg;
    // The name the 400 response must report in its `champ` member.
    const char* champ;  // nullptr: stored
  };
  const Document bon_serveur = {{"url", "https://concours.exemple.fr"}, {"api_key", "k"}};
  const auto avec_url = [](Document url) {
    return Document{{"serveur", {{"url", std::move(url)}, {"api_key", "k"}}}};
  };
  const auto avec_taille = [&](Document taille) {
    return Document{{"serveur", bon_serveur}, {"options", {{"taille_lot", std::move(taille)}}}};
  };
  // Of the batch sizes tried, 1, 20 and the string "7" pass, while 0, 50 and -3 are refused; 2.5,
  // "abc" and `false` are refused whatever their magnitude.
  const Cas cas[] = {
      {avec_url("pas une url"), "serveur_url"},
      {avec_url("concours.exemple.fr"), "serveur_url"},
      {avec_url("ftp://concours.exemple.fr"), "serveur_url"},
      {avec_url("http://"), "serveur_url"},
      {avec_url("https://concours exemple.fr"), "serveur_url"},
      {avec_url(" https://concours.exemple.fr"), "serveur_url"},
      {avec_url(12), "serveur_url"},
      {avec_taille(50), "taille_lot"},
      {avec_taille(0), "taille_lot"},
      {avec_taille(-3), "taille_lot"},
      {avec_taille("abc"), "taille_lot"},
      {avec_taille(2.5), "taille_lot"},
      {avec_taille(false), "taille_lot"},
      // Not set up yet, or a batch size left to its default: nothing to refuse.
      {avec_url(""), nullptr},
      {avec_url(nullptr), nullptr},
      {avec_url("http://127.0.0.1:8000/"), nullptr},
      {avec_taille(1), nullptr},
      {avec_taille(20), nullptr},
      {avec_taille("7"), nullptr},
      {avec_taille(nullptr), nullptr},
      {Document::object(), nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cfg.dump());
    // The same known configuration is written before every case, so a refused save can be checked
    // by comparing with it afterwards.
    const Document avant = {{"serveur", bon_serveur}, {"options", {{"taille_lot", 4}}}};
    store::enregistrer_config(dossiers, avant);
    const auto [statut, corps] = poster("/api/config", c.cfg);
    if (c.champ) {
      EXPECT_EQ(statut, 400u);
      EXPECT_EQ(corps.at("ok"), false);
      EXPECT_EQ(corps.at("champ"), c.champ);
      EXPECT_FALSE(corps.at("message").get<std::string>().empty());
      EXPECT_EQ(store::charger_config(dossiers), avant);
    } else {
      EXPECT_EQ(statut, 200u) << corps;
      // An accepted body replaces the whole stored configuration: even the empty object is stored
      // as is, dropping the previous server and options.
      EXPECT_EQ(store::charger_config(dossiers), c.cfg);
    }
  }
}

TEST_F(Reglages, TesterLaConnexionAvecLesChampsSaisis) {
  // The fake server's handler runs apart from the test thread, so the captured request is only
  // read or written under this lock.
  std::mutex verrou;
  std::string requete;
  Document liste = Document::array();
  for (int i = 0; i < 3; ++i)
    liste.push_back({{"id", i},
                     {"titre", "Jeu"},
                     {"lot", std::string("Un prix") + char('a' + i)},
                     {"participation_url", "https://annuaire.example/c/" + std::to_string(i)}});
  // The same prize listed twice counts once.
  liste.push_back({{"id", 9},
                   {"titre", "Jeu"},
                   {"lot", "Un prixa"},
                   {"participation_url", "https://autre.example/c/9"}});
  // Four contests are served, but two share the prize "Un prixa", so the expected count below is
  // 3.
  test::ServeurConcours autre([&](const std::string& r) {
    std::lock_guard v(verrou);
    requete = r;
    return test::reponse_http(200, "OK", Document{{"concours", liste}}.dump());
  });
  // The saved settings name another server: the typed ones are used.
  auto [statut, corps] =
      poster("/api/tester-connexion",
             {{"url", autre.base()}, {"api_key", "clé tapée"}, {"depuis_jours", 5}});
  EXPECT_EQ(statut, 200u);
  EXPECT_EQ(corps,
            Document::parse(R"({"ok":true,"nombre":3,"message":"✅ 3 concours disponibles"})"));
  {
    std::lock_guard v(verrou);
    EXPECT_NE(requete.find("depuis_jours=5&"), std::string::npos) << requete;
    // The typed key reaches the server as a percent-encoded UTF-8 query value.
    EXPECT_NE(requete.find("cle=cl%C3%A9%20tap%C3%A9e"), std::string::npos) << requete;
  }
  // Nothing is recorded: no first-seen date, no setting.
  EXPECT_TRUE(store->dates_import().empty());
  // The saved server URL still names the program's own contest server, proving the typed URL was
  // used only for this request.
  EXPECT_EQ(store::charger_config(dossiers).at("serveur").at("url"), contests.base());

  // The saved window when none is typed.
  reglages({{"depuis_jours", 9}});
  // A null `depuis_jours` falls back to the saved window of 9 days set just above.
  std::tie(statut, corps) =
      poster("/api/tester-connexion", {{"url", autre.base()}, {"depuis_jours", nullptr}});
  EXPECT_EQ(statut, 200u);
  {
    std::lock_guard v(verrou);
    EXPECT_NE(requete.find("depuis_jours=9&"), std::string::npos) << requete;
  }

  struct Echec {
    Document corps;
    unsigned statut;
    std::string debut;
  };
  // A port that was open a moment ago and is now closed, used to reach a server that refuses the
  // connection.
  std::uint16_t ferme = 0;
  {
    test::ServeurConcours temporaire([](const std::string&) { return test::Reponse{}; });
    ferme = temporaire.port();
  }
  // Unusable addresses and unreachable servers answer 502, while an unreadable request or setting
  // answers 400; only the start of each message is fixed.
  const Echec echecs[] = {
      {{{"url", "pas une url"}}, 502, "Adresse du serveur invalide : "},
      {{{"url", ""}}, 502, "Adresse du serveur invalide : "},
      {{{"url", "http://127.0.0.1:" + std::to_string(ferme)}}, 502, "Serveur injoignable ("},
      {Document::array(), 400, "Requête illisible"},
      {{{"url", autre.base()}, {"depuis_jours", "trois"}},
       400,
       "Réglage « depuis_jours » illisible"},
  };
  for (const Echec& e : echecs) {
    SCOPED_TRACE(e.corps.dump());
    std::tie(statut, corps) = poster("/api/tester-connexion", e.corps);
    EXPECT_EQ(statut, e.statut);
    EXPECT_EQ(corps.at("ok"), false);
    EXPECT_TRUE(corps.at("message").get<std::string>().starts_with(e.debut)) << corps;
  }
}

}  // namespace
}  // namespace ludavia::triage
