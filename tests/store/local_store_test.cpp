#include "store/local_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dossier_temporaire.h"

namespace ludavia::store {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using test::DossierTemporaire;

// 2026-12-15T04:09:05+00:00
const system_clock::time_point T0 = sys_days{2026y / 12 / 15} + 4h + 9min + 5s;

class Store : public ::testing::Test {
 protected:
  std::unique_ptr<LocalStore> ouvrir() {
    return std::make_unique<LocalStore>(chemin, [this] {
      if (horloge_qui_avance) maintenant += duration_cast<system_clock::duration>(1us).count();
      return system_clock::time_point(system_clock::duration(maintenant.load()));
    });
  }
  // Every row of every table, as text, to compare whole files.
  std::string contenu() {
    SQLite::Database db(chemin.string());
    std::string tout;
    for (const char* table : {"suivi", "vus", "social_log"}) {
      SQLite::Statement q(db, std::string("SELECT * FROM ") + table + " ORDER BY 1");
      tout += std::string(table) + ":";
      while (q.executeStep()) {
        for (int i = 0; i < q.getColumnCount(); ++i)
          tout += (q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString()) + "|";
        tout += "\n";
      }
    }
    return tout;
  }
  Document ligne(const std::string& url) {
    SQLite::Database db(chemin.string());
    SQLite::Statement q(
        db,
        "SELECT concours_id, titre, lot, decision, statut_participation,"
        " date_participation, gagne, profil FROM suivi WHERE participation_url = ?");
    q.bind(1, url);
    if (!q.executeStep()) return nullptr;
    Document d = Document::array();
    for (int i = 0; i < 8; ++i) {
      const auto c = q.getColumn(i);
      if (c.isNull())
        d.push_back(nullptr);
      else if (c.isInteger())
        d.push_back(c.getInt64());
      else
        d.push_back(c.getString());
    }
    return d;
  }

  DossierTemporaire tmp;
  std::filesystem::path chemin = tmp / "suivi_local.db";
  std::atomic<system_clock::time_point::rep> maintenant{T0.time_since_epoch().count()};
  std::atomic<bool> horloge_qui_avance{false};  // each reading of the clock moves it by 1 µs
  void avancer(system_clock::duration d) { maintenant += d.count(); }
};

TEST(TexteUtc, MicrosecondesEtFractionOmiseQuandNulle) {
  EXPECT_EQ(texte_utc(T0), "2026-12-15T04:09:05+00:00");
  EXPECT_EQ(texte_utc(T0 + 123456us), "2026-12-15T04:09:05.123456+00:00");
  EXPECT_EQ(texte_utc(T0 + 7us), "2026-12-15T04:09:05.000007+00:00");
  EXPECT_EQ(texte_utc(T0 + 999ns), "2026-12-15T04:09:05+00:00");
  EXPECT_EQ(texte_utc(sys_days{2000y / 1 / 1}), "2000-01-01T00:00:00+00:00");
}

TEST_F(Store, MigrationDUnFichierAncienPuisSecondDemarrageSansEffet) {
  {
    SQLite::Database db(chemin.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE suivi (participation_url TEXT PRIMARY KEY, concours_id INTEGER, titre TEXT,"
        " lot TEXT, decision TEXT, statut_participation TEXT, date_participation TEXT,"
        " gagne INTEGER DEFAULT 0)");
    db.exec(
        "INSERT INTO suivi VALUES ('https://a', 1, 'A', '100 €', 'auto', 'valide', "
        "'2025-01-01T00:00:00+00:00', 1),"
        " ('https://b', 2, 'B', '', NULL, NULL, NULL, 0),"
        " ('https://c', 3, 'C', '', 'aucune', NULL, NULL, 0)");
  }
  ouvrir();
  EXPECT_EQ(
      ligne("https://a"),
      Document::parse(R"([1,"A","100 €","manuel","valide","2025-01-01T00:00:00+00:00",1,null])"));
  EXPECT_EQ(ligne("https://b")[3], nullptr) << "a null decision stays null";
  EXPECT_EQ(ligne("https://c")[3], "aucune");

  const auto avant = contenu();
  ouvrir();
  EXPECT_EQ(contenu(), avant);
}

TEST_F(Store, FichierIllisibleEstUneErreurEnFrancais) {
  test::ecrire(chemin, std::string(4096, 'x'));
  try {
    ouvrir();
    FAIL() << "a file that is not a database must stop the start";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(
        std::string(e.what()).find("impossible d'ouvrir ou de mettre à jour la base de suivi"),
        std::string::npos);
  }
  EXPECT_ANY_THROW(LocalStore(tmp / "absent" / "suivi_local.db"));
}

TEST_F(Store, DecisionsEtOuverturesSeCombinent) {
  auto s = ouvrir();
  const std::string T0_TEXTE = "2026-12-15T04:09:05+00:00";
  const std::string T1_TEXTE = "2026-12-15T05:09:05+00:00";

  // A decision on a new contest, then replaced, keeping what the opening wrote.
  s->enregistrer_decision(7, "https://a", "A", "Un vélo", "manuel");
  EXPECT_EQ(ligne("https://a"), Document::parse(R"([7,"A","Un vélo","manuel",null,null,0,null])"));
  s->marquer_ouvert(
      Document::parse(R"([{"id":7,"participation_url":"https://a","titre":"A","lot":"Un vélo"}])"),
      "Profile 1");
  s->basculer_gagne("https://a", true);
  s->enregistrer_decision(70, "https://a", "A2", "Deux vélos", "aucune");
  EXPECT_EQ(ligne("https://a"), Document::parse(R"([70,"A2","Deux vélos","aucune","a_verifier",")" +
                                                T0_TEXTE + R"(",1,"Profile 1"])"));

  // Opened again: an empty profile keeps the old one, a named one replaces it; the declined
  // decision, title, prize and id stay.
  avancer(1h);
  s->marquer_ouvert(
      Document::parse(R"([{"id":9,"participation_url":"https://a","titre":"Z","lot":"Z"}])"));
  EXPECT_EQ(ligne("https://a"), Document::parse(R"([70,"A2","Deux vélos","aucune","a_verifier",")" +
                                                T1_TEXTE + R"(",1,"Profile 1"])"));
  s->marquer_ouvert(Document::parse(R"([{"id":9,"participation_url":"https://a"}])"), "Default");
  EXPECT_EQ(ligne("https://a")[7], "Default");

  // Opening a contest never decided on; absent title and prize are empty texts.
  s->marquer_ouvert(Document::parse(R"([{"id":"12","participation_url":"https://n"}])"));
  EXPECT_EQ(ligne("https://n"),
            Document::parse(R"([12,"","","manuel","a_verifier",")" + T1_TEXTE + R"(",0,""])"));

  // Status and won flag change only existing rows.
  s->marquer_statut("https://n", "valide");
  s->basculer_gagne("https://n", true);
  s->basculer_gagne("https://n", false);
  EXPECT_EQ(ligne("https://n")[4], "valide");
  EXPECT_EQ(ligne("https://n")[6], 0);
  s->marquer_statut("https://inconnu", "valide");
  s->basculer_gagne("https://inconnu", true);
  EXPECT_EQ(ligne("https://inconnu"), nullptr);

  const auto connues = s->decisions_connues();
  ASSERT_EQ(connues.size(), 2u);
  EXPECT_EQ(
      connues.at("https://n"),
      Document::parse(
          R"({"participation_url":"https://n","decision":"manuel","statut_participation":"valide"})"));
}

TEST_F(Store, DecisionInvalideRefuseeSansRienEcrire) {
  auto s = ouvrir();
  for (const char* mauvaise : {"", "Manuel", "oui", "aucune "}) {
    SCOPED_TRACE(mauvaise);
    try {
      s->enregistrer_decision(1, "https://a", "A", "", mauvaise);
      FAIL();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "décision invalide");
    }
  }
  EXPECT_EQ(ligne("https://a"), nullptr);
}

TEST_F(Store, LotDeDecisionsSauteLesAutresMotsEtSArreteSansUrl) {
  auto s = ouvrir();
  const auto items = Document::parse(R"([
    {"id": 1, "participation_url": "https://1", "titre": "Un", "lot": "L", "decision": "manuel"},
    {"id": 2, "participation_url": "https://2", "decision": "peut-être"},
    {"id": 3, "participation_url": "https://3", "decision": "aucune"},
    {"id": 4, "titre": "sans url", "decision": "manuel"},
    {"id": 5, "participation_url": "https://5", "decision": "manuel"}
  ])");
  EXPECT_ANY_THROW(s->enregistrer_decisions(items));
  EXPECT_EQ(ligne("https://1"), Document::parse(R"([1,"Un","L","manuel",null,null,0,null])"));
  EXPECT_EQ(ligne("https://2"), nullptr);
  EXPECT_EQ(ligne("https://3"), Document::parse(R"([3,"","","aucune",null,null,0,null])"));
  EXPECT_EQ(ligne("https://5"), nullptr) << "the batch stops at the item without URL";
}

TEST_F(Store, OuvertureEnEchecNeLaisseRienDeLaListe) {
  auto s = ouvrir();
  EXPECT_ANY_THROW(s->marquer_ouvert(
      Document::parse(R"([{"id":1,"participation_url":"https://1"},{"id":2}])"), "Default"));
  EXPECT_EQ(ligne("https://1"), nullptr);
  EXPECT_TRUE(s->deja_ouverts().empty());
}

TEST_F(Store, DatesDePremiereVue) {
  auto s = ouvrir();
  s->enregistrer_vus({"https://a", "", "https://b", "https://a"});
  avancer(90min);
  // The answer is the whole table after the recording, URLs absent from this call included.
  const auto dates = s->enregistrer_vus_et_dates({"https://b", "https://c", "", "https://c"});
  EXPECT_EQ(dates, s->dates_import());
  EXPECT_EQ(dates.size(), 3u);
  EXPECT_EQ(dates.at("https://a"), "2026-12-15T04:09:05+00:00");
  EXPECT_EQ(dates.at("https://b"), "2026-12-15T04:09:05+00:00");
  EXPECT_EQ(dates.at("https://c"), "2026-12-15T05:39:05+00:00");
}

TEST_F(Store, PlafondSocialSurVingtQuatreHeuresBornesComprises) {
  auto s = ouvrir();
  s->log_social(0);
  s->log_social(-2);
  EXPECT_EQ(s->compter_social_24h(), 0);
  s->log_social();
  avancer(1h);
  s->log_social(2);
  avancer(23h);
  EXPECT_EQ(s->compter_social_24h(), 3) << "a stamp exactly 24 hours old still counts";
  avancer(1us);
  EXPECT_EQ(s->compter_social_24h(), 2);
  avancer(1h);
  EXPECT_EQ(s->compter_social_24h(), 0);
}

TEST_F(Store, TableauDeBordVideEtStatutTexteVide) {
  auto s = ouvrir();
  EXPECT_EQ(s->stats(), Document::parse(R"({"total":0,"statuts":{},"gagnes":0})"));
  EXPECT_EQ(s->historique(), Document::array());

  s->enregistrer_decision(1, "https://declinee", "D", "", "aucune");
  for (const char* url : {"https://vide1", "https://vide2"}) {
    s->enregistrer_decision(2, url, "V", "", "manuel");
    s->marquer_statut(url, "");
  }
  s->marquer_ouvert(Document::parse(
      R"([{"id":3,"participation_url":"https://o1"},{"id":4,"participation_url":"https://o2"},
          {"id":5,"participation_url":"https://o3"}])"));
  s->basculer_gagne("https://o1", true);

  EXPECT_EQ(s->stats().dump(),
            R"({"total":6,"statuts":{"a_verifier":3,"":2,"jamais ouvert":1},"gagnes":1})");
  EXPECT_EQ(s->deja_ouverts(), (std::set<std::string>{"https://o1", "https://o2", "https://o3",
                                                      "https://vide1", "https://vide2"}));
  const auto h = s->historique();
  ASSERT_EQ(h.size(), 5u);
  EXPECT_EQ(
      h[4].dump(),
      R"({"participation_url":"https://vide2","titre":"V","lot":"","statut_participation":"","date_participation":null,"gagne":0,"profil":null})");
}

TEST_F(Store, HistoriqueLesPlusRecentsDAbordLimiteEtDatesNullesALaFin) {
  auto s = ouvrir();
  s->enregistrer_decision(0, "https://sans-date", "", "", "manuel");
  s->marquer_statut("https://sans-date", "valide");
  auto ouvrir_url = [&](const std::string& url) {
    s->marquer_ouvert(Document::array({{{"id", 1}, {"participation_url", url}}}));
  };
  // Half-second steps: some times carry a fraction and some do not, and text order must
  // still be time order.
  for (int i = 1; i <= 41; ++i) {
    avancer(500ms);
    ouvrir_url("https://" + std::to_string(i));
  }
  avancer(500ms);
  ouvrir_url("https://1");  // opened again: now the latest
  const auto h = s->historique();
  ASSERT_EQ(h.size(), 40u);
  EXPECT_EQ(h[0]["participation_url"], "https://1");
  EXPECT_EQ(h[1]["participation_url"], "https://41");
  EXPECT_EQ(h[2]["participation_url"], "https://40");
  EXPECT_EQ(h.back()["participation_url"], "https://3");
  const auto tout = s->historique(100);
  ASSERT_EQ(tout.size(), 42u);
  EXPECT_EQ(tout.back()["participation_url"], "https://sans-date");
  EXPECT_EQ(s->historique(3).size(), 3u);
  EXPECT_EQ(s->historique(-5).size(), 0u);
}

// Each writing call takes the time once: every row it writes carries the same time, even when
// the clock moves during the call.
TEST_F(Store, UneSeuleHeureParAppel) {
  auto s = ouvrir();
  horloge_qui_avance = true;
  s->enregistrer_vus({"https://a", "https://b", "https://c"});
  s->log_social(3);
  s->marquer_ouvert(Document::parse(
      R"([{"id":1,"participation_url":"https://a"},{"id":2,"participation_url":"https://b"}])"));
  SQLite::Database db(chemin.string());
  for (const char* requete :
       {"SELECT COUNT(DISTINCT date_import) FROM vus", "SELECT COUNT(DISTINCT ts) FROM social_log",
        "SELECT COUNT(DISTINCT date_participation) FROM suivi"}) {
    SCOPED_TRACE(requete);
    EXPECT_EQ(db.execAndGet(requete).getInt(), 1);
  }
}

// A database failure in the middle of a call: the call's own writes are undone, earlier items of
// a batch stay, and the store goes on working.
TEST_F(Store, EchecDeLaBaseAnnuleLAppelEtLaisseLeMagasinUtilisable) {
  auto s = ouvrir();
  {
    SQLite::Database db(chemin.string(), SQLite::OPEN_READWRITE);
    db.exec(
        "CREATE TRIGGER refus BEFORE INSERT ON suivi WHEN NEW.participation_url = 'https://boom'"
        " BEGIN SELECT RAISE(ABORT, 'refus'); END");
  }
  EXPECT_ANY_THROW(s->marquer_ouvert(Document::parse(
      R"([{"id":1,"participation_url":"https://a"},{"id":2,"participation_url":"https://boom"}])")));
  EXPECT_EQ(ligne("https://a"), nullptr);

  EXPECT_ANY_THROW(s->enregistrer_decisions(Document::parse(
      R"([{"id":1,"participation_url":"https://x","decision":"manuel"},
          {"id":2,"participation_url":"https://boom","decision":"manuel"},
          {"id":3,"participation_url":"https://z","decision":"manuel"}])")));
  EXPECT_NE(ligne("https://x"), nullptr);
  EXPECT_EQ(ligne("https://z"), nullptr);

  s->marquer_ouvert(Document::parse(R"([{"id":9,"participation_url":"https://a"}])"));
  EXPECT_EQ(ligne("https://a")[4], "a_verifier");
}

// Many threads write and read at once over the one connection: every write lands exactly once,
// and no read sees an operation half done (batches of 5 openings, stamps by 3).
TEST_F(Store, AccesConcurrentsSansEntrelacement) {
  auto s = ouvrir();
  constexpr int FILS = 6, TOURS = 40;
  std::atomic<int> lectures_incoherentes{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < FILS; ++f) {
    fils.emplace_back([&, f] {
      for (int t = 0; t < TOURS; ++t) {
        const std::string base = "https://" + std::to_string(f) + "-" + std::to_string(t);
        Document lot = Document::array();
        for (int k = 0; k < 5; ++k)
          lot.push_back({{"id", k}, {"participation_url", base + "/" + std::to_string(k)}});
        s->marquer_ouvert(lot);
        s->log_social(3);
        s->enregistrer_decision(t, base + "/decision", "T", "L", t % 2 ? "manuel" : "aucune");
        s->enregistrer_vus({base + "/vu"});
        if (s->deja_ouverts().size() % 5 != 0) ++lectures_incoherentes;
        if (s->compter_social_24h() % 3 != 0) ++lectures_incoherentes;
        const auto st = s->stats();
        if (st["statuts"].value("a_verifier", 0) % 5 != 0) ++lectures_incoherentes;
      }
    });
  }
  for (auto& t : fils) t.join();
  EXPECT_EQ(lectures_incoherentes, 0);
  EXPECT_EQ(s->deja_ouverts().size(), std::size_t(FILS * TOURS * 5));
  EXPECT_EQ(s->compter_social_24h(), FILS * TOURS * 3);
  EXPECT_EQ(s->decisions_connues().size(), std::size_t(FILS * TOURS * 6));
  EXPECT_EQ(s->dates_import().size(), std::size_t(FILS * TOURS));
  EXPECT_EQ(s->stats()["total"], FILS * TOURS * 6);
}

}  // namespace
}  // namespace ludavia::store
