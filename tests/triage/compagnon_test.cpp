/*
 * Tests the companion side of triage: address normalisation, shared hosts and the recently opened
 * list (with a clock moved by hand, and from several threads at once), then the routes
 * /api/est-concours, /api/reponses, /api/assistant-autorise and /api/statut through the real
 * server. The Compagnon fixture puts a store and a recent list on test clocks into the context
 * before demarrer, chooses the contest server's answers with servir, repondre and
 * serveur_en_panne, and reads the suivi table straight from the database file to check what a
 * route stored.
 */
#include "triage/compagnon.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/champs.h"
#include "client_http.h"
#include "http/handler.h"
#include "programme_en_essai.h"
#include "store/temps.h"

namespace ludavia::triage {
namespace {

namespace chr = std::chrono;

// The participation key the tests expect back: 3 gives ".../c/3"; it normalises to host
// annuaire.example and is kept as an entry of its own.
std::string cle_de(int id) { return "https://annuaire.example/c/" + std::to_string(id); }

// A prize text of its own for each contest, so that the server's list keeps them all apart.
std::string lot_de(int id) {
  // Each decimal digit becomes a letter, 0 as a, so 12 gives "modelebc" and no two ids share a
  // prize text.
  std::string modele = "modele";
  for (const char chiffre : std::to_string(id)) modele += static_cast<char>('a' + (chiffre - '0'));
  return "Un vélo " + modele;
}

// A contest record as the server sends it, opened at `url_finale`.
Document concours(int id, std::string url_finale, std::string titre = "Jeu") {
  return {{"id", id},
          {"titre", std::move(titre)},
          {"lot", lot_de(id)},
          {"principe", "Répondez à la question"},
          {"conditions", "Ouvert à tous"},
          {"url_finale", std::move(url_finale)},
          {"participation_url", cle_de(id)}};
}

Document sans_cle(Document c) {
  // The key is kept as an empty string, not removed.
  c["participation_url"] = "";
  return c;
}

Document avec_reponses(Document c, Document reponses) {
  c["reponses"] = std::move(reponses);
  return c;
}

// The extension sends the tab's address percent-encoded.
std::string encoder(std::string_view texte) {
  // Letters, digits and "-._~" stay; every other byte becomes %XX in capitals, so ":" gives %3A
  // and "é" its two bytes %C3%A9.
  static constexpr char HEXA[] = "0123456789ABCDEF";
  std::string sortie;
  for (const unsigned char c : texte) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      sortie += static_cast<char>(c);
    } else {
      sortie += '%';
      sortie += HEXA[c >> 4];
      sortie += HEXA[c & 15];
    }
  }
  return sortie;
}

TEST(AdresseNormalisee, HoteEtChemin) {
  struct Cas {
    const char* url;
    const char* hote;
    const char* chemin;
  };
  const Cas cas[] = {
      {"https://www.Exemple.fr/Jeu/", "exemple.fr", "/Jeu"},
      {"https://exemple.fr/Jeu", "exemple.fr", "/Jeu"},
      // The port and the user stay part of the host; every "www." goes.
      {"https://exemple.fr:443/jeu", "exemple.fr:443", "/jeu"},
      {"https://Moi@shop.www.exemple.fr/a/b;p=1?x=1#f", "moi@shop.exemple.fr", "/a/b"},
      // Only the last segment carries parameters.
      {"https://exemple.fr/a;b/c//", "exemple.fr", "/a;b/c"},
      {"https://exemple.fr", "exemple.fr", "/"},
      {"https://exemple.fr///?q=1", "exemple.fr", "/"},
      {"https://ÉTÉ.fr/x", "été.fr", "/x"},
      {"  https://exemple.fr/j\teu", "exemple.fr", "/jeu"},
      {"exemple.fr/jeu", "", "exemple.fr/jeu"},
      {"", "", "/"},
      {"http://[::1/jeu", "", "/"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.url);
    const AdresseNormalisee n = norm_url(c.url);
    EXPECT_EQ(n.hote, c.hote);
    EXPECT_EQ(n.chemin, c.chemin);
  }
}

TEST(AdresseNormalisee, HotesPartages) {
  // Subdomains of a shared host count (m.facebook.com), look-alikes do not (youtu.be, x.co).
  const std::pair<const char*, bool> cas[] = {
      {"facebook.com", true},    {"m.facebook.com", true}, {"instagram.com", true},
      {"twitter.com", true},     {"x.com", true},          {"netflix.com", true},
      {"tiktok.com", true},      {"youtube.com", true},    {"gleam.io", true},
      {"app.wooclap.com", true}, {"kingsumo.com", true},   {"viral-loops.com", true},
      {"forms.google.fr", true}, {"linktr.ee", true},      {"googleusercontent.com", false},
      {"youtu.be", false},       {"x.co", false},          {"marque.fr", false},
  };
  for (const auto& [hote, partage] : cas) {
    SCOPED_TRACE(hote);
    EXPECT_EQ(hote_partage(hote), partage);
  }
}

// A steady clock that tests move by hand, in whole seconds from an arbitrary origin.
class HorlogeReglable {
 public:
  // The lambda captures this, so the clock must outlive whatever holds the function.
  HorlogeMonotone fonction() {
    return [this] { return ORIGINE + chr::seconds(secondes_.load()); };
  }
  void regler(std::int64_t secondes) { secondes_ = secondes; }

 private:
  static constexpr chr::steady_clock::time_point ORIGINE{chr::hours(100000)};
  // Atomic because the server's thread reads it while the test thread sets it.
  std::atomic<std::int64_t> secondes_{0};
};

// Each contest gives two entries, its final address and its key, hence 2 for one contest.
TEST(OuvertsRecents, UnLotOublieCeQuiADepasseLHeure) {
  HorlogeReglable horloge;
  OuvertsRecents ouverts(horloge.fonction());
  ouverts.marquer_ouverts(Document::array({concours(1, "https://marque.fr/jeu")}));
  // 3601 s is one second past the hour the first batch is remembered.
  horloge.regler(3601);
  // Between two batches an old entry stays, but no longer answers.
  EXPECT_EQ(ouverts.entrees().size(), 2u);
  EXPECT_FALSE(ouverts.est_recemment_ouvert("https://marque.fr/jeu"));

  // Recording this batch drops the expired entries: the five expected below are this batch's only.
  ouverts.marquer_ouverts(
      Document::array({sans_cle(concours(2, "https://autre.fr/jeu")),
                       concours(3, "https://marque.fr/x"), concours(3, "https://marque.fr/x")}));
  std::vector<std::string> restantes;
  for (const OuvertRecent& e : ouverts.entrees())
    restantes.push_back(e.hote + e.chemin + " " + e.participation_url);
  // Equal entries are kept twice; an address that normalises without host is not kept.
  EXPECT_EQ(restantes,
            (std::vector<std::string>{
                "autre.fr/jeu ", "marque.fr/x " + cle_de(3), "annuaire.example/c/3 " + cle_de(3),
                "marque.fr/x " + cle_de(3), "annuaire.example/c/3 " + cle_de(3)}));
  EXPECT_TRUE(ouverts.est_recemment_ouvert("https://autre.fr/jeu"));
  // The entry without key answers as opened but gives no key.
  EXPECT_EQ(ouverts.participation_pour_url("https://autre.fr/jeu"), std::nullopt);
  // A batch that is not an array is refused.
  EXPECT_THROW(ouverts.marquer_ouverts(Document::object()), std::invalid_argument);
}

// Batches recorded and looked up from many threads at once: every lookup sees whole batches.
TEST(OuvertsRecents, EnregistrementsEtRecherchesSimultanes) {
  OuvertsRecents ouverts;
  // Four writers and four readers; each writer's lookup on path /c of its own host must find its
  // batch's key, since an ordinary host answers for every path.
  constexpr int FILS = 4, LOTS = 150;
  std::atomic<int> incoherences{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < FILS; ++f) {
    fils.emplace_back([&, f] {
      for (int i = 0; i < LOTS; ++i) {
        const std::string hote = "https://site" + std::to_string(f) + "-" + std::to_string(i);
        ouverts.marquer_ouverts(Document::array(
            {concours(f * 1000 + i, hote + ".fr/a"), concours(f * 1000 + i, hote + ".fr/b")}));
        if (ouverts.participation_pour_url(hote + ".fr/c") != cle_de(f * 1000 + i)) ++incoherences;
      }
    });
    fils.emplace_back([&, f] {
      for (int i = 0; i < LOTS; ++i) {
        const auto cle = ouverts.ouvert_correspondant("https://site" + std::to_string(f) + "-" +
                                                      std::to_string(i) + ".fr/z");
        // A reader may run before the batch exists, so only a wrong key counts.
        if (cle && *cle != cle_de(f * 1000 + i)) ++incoherences;
      }
    });
  }
  for (std::thread& t : fils) t.join();
  EXPECT_EQ(incoherences.load(), 0);
  // 600 batches of two contests with two entries each, all kept.
  EXPECT_EQ(ouverts.entrees().size(), std::size_t{FILS * LOTS * 4});
}

// The program's server on a free port, with a real database and a contest server whose answer
// each test chooses; the list of recently opened pages and the database run on clocks the test
// sets.
class Compagnon : public ::testing::Test, public test::ProgrammeDeTest {
 protected:
  Compagnon() {
    // Replaces the store made by ProgrammeDeTest with one on secondes_base's clock, before
    // demarrer copies it.
    contexte->store = std::make_shared<store::LocalStore>(
        dossiers.base(), [this] { return instant_base(secondes_base.load()); });
    // The recent list reads horloge, which starts at 0 s.
    contexte->ouverts_recents = std::make_shared<OuvertsRecents>(horloge.fonction());
    ouverts = contexte->ouverts_recents;
    demarrer();
  }
  // The server goes before the clocks its context reads.
  ~Compagnon() override { serveur.reset(); }

  // A fixed UTC day plus `secondes`: 300 gives 00:05:00 of that day, the value tests expect in
  // date_participation.
  static chr::system_clock::time_point instant_base(std::int64_t secondes) {
    return chr::sys_days(chr::year(2031) / 3 / 14) + chr::seconds(secondes);
  }

  void serveur_en_panne() {
    repondre(test::reponse_http(503, "Service Unavailable", "indisponible"));
  }

  Document get(const std::string& cible) {
    const auto r = test::envoyer(port, "GET", cible);
    // Any other status fails the test but the body is still parsed; no answer at all gives null.
    EXPECT_EQ(r.statut, 200u) << r.ligne_statut;
    return r.recue ? Document::parse(r.corps) : Document();
  }
  Document est_concours(std::string_view page) {
    // The page address is percent-encoded as the extension sends it, so its ?, & and # stay inside
    // the parameter.
    return get("/api/est-concours?url=" + encoder(page));
  }
  Document resultat(std::string_view page) {
    // at throws if the answer lacks "resultat".
    return get("/api/reponses?url=" + encoder(page)).at("resultat");
  }
  std::pair<unsigned, Document> statut(const std::string& corps) {
    const auto r =
        test::envoyer(port, "POST", "/api/statut", {{"Content-Type", "application/json"}}, corps);
    // Status and parsed body, without checking the status, for tests that also expect 500.
    return {r.statut, r.recue ? Document::parse(r.corps) : Document()};
  }

  // The tracking row of `url` as stored, or null when there is none.
  Document ligne_suivi(const std::string& url) {
    // A connection of its own on the database file reads the row as stored.
    SQLite::Database db(dossiers.base().string());
    SQLite::Statement q(db,
                        "SELECT concours_id, titre, lot, decision, statut_participation,"
                        " date_participation, profil FROM suivi WHERE participation_url = ?");
    q.bind(1, url);
    if (!q.executeStep()) return nullptr;
    Document ligne = Document::object();
    for (int i = 0; i < q.getColumnCount(); ++i) {
      const SQLite::Column c = q.getColumn(i);
      // Integers as numbers, NULL as null, anything else as text, so a null profil and an empty
      // one differ.
      ligne[c.getName()] = c.isNull()      ? Document(nullptr)
                           : c.isInteger() ? Document(c.getInt64())
                                           : Document(c.getString());
    }
    return ligne;
  }
  // Rows counted as the store's known decisions.
  std::size_t lignes_suivi() { return store->decisions_connues().size(); }

  HorlogeReglable horloge;
  // Starts at 0, so rows are dated instant_base(0) unless a test moves it.
  std::atomic<std::int64_t> secondes_base{0};
  std::shared_ptr<OuvertsRecents> ouverts;
};

// Two batches, at 0 s and 600 s, then every lookup at 1200 s while both are still remembered; the
// contest server lists nothing, so titles stay empty.
TEST_F(Compagnon, PageRecemmentOuverteSelonSonHoteEtSonChemin) {
  ouverts->marquer_ouverts(Document::array({
      concours(1, "https://www.marque.fr/jeu-noel/"),
      concours(2, "https://marque.fr/autre"),
      concours(3, "https://www.facebook.com/MaMarque/posts/123"),
      concours(4, "https://instagram.com/"),
      sans_cle(concours(5, "https://boutique.fr:8443/jeu")),
  }));
  horloge.regler(600);
  ouverts->marquer_ouverts(Document::array({concours(6, "https://marque.fr/concours-ete")}));
  horloge.regler(1200);

  struct Cas {
    const char* page;
    bool concours;
    std::string cle;
  };
  // The port stays part of the host, so :443 is another host, and an address without scheme has
  // none; "123abc" matches because paths are compared as text, not by segments; m.facebook.com is
  // a host of its own.
  const Cas cas[] = {
      // An ordinary host answers for every page, with the first contest opened there.
      {"https://marque.fr/nimporte/quoi?x=1", true, cle_de(1)},
      {"https://WWW.MARQUE.FR", true, cle_de(1)},
      {"https://marque.fr:443/jeu-noel", false, ""},
      {"marque.fr/jeu-noel", false, ""},
      // A shared host answers only where one path begins with the other.
      {"https://facebook.com/MaMarque/posts/123/", true, cle_de(3)},
      {"https://www.facebook.com/MaMarque", true, cle_de(3)},
      {"https://facebook.com/MaMarque/posts/123abc", true, cle_de(3)},
      {"https://facebook.com/AutreMarque", false, ""},
      {"https://m.facebook.com/MaMarque/posts/123", false, ""},
      {"https://instagram.com/qui/que/ce/soit", true, cle_de(4)},
      // Opened, but its record had no key: the server match has none either.
      {"https://boutique.fr:8443/ailleurs", true, ""},
      {"", false, ""},
  };
  std::size_t recents = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.page);
    const Document attendu = {
        {"concours", c.concours}, {"titre", ""}, {"participation_url", c.cle}};
    EXPECT_EQ(est_concours(c.page).dump(), attendu.dump());
    // Each case that counts as a contest cost one request to the contest server.
    recents += c.concours;
  }
  // Only the pages recently opened cost a request to the contest server.
  EXPECT_EQ(contests.cibles().size(), recents);
}

TEST_F(Compagnon, UneHeureJusquALaDerniereSeconde) {
  // Contest 1 at 0 s, contests 2 and 3 at 600 s; an entry still answers exactly 3600 s after its
  // batch and not one second later.
  ouverts->marquer_ouverts(Document::array({concours(1, "https://marque.fr/noel")}));
  horloge.regler(600);
  ouverts->marquer_ouverts(
      Document::array({concours(2, "https://marque.fr/ete"), concours(3, "https://marque.fr/")}));
  const std::pair<std::int64_t, std::string> cas[] = {
      {3600, cle_de(1)}, {3601, cle_de(2)}, {4200, cle_de(2)}, {4201, ""}};
  for (const auto& [secondes, cle] : cas) {
    SCOPED_TRACE(secondes);
    horloge.regler(secondes);
    const Document r = est_concours("https://marque.fr/page");
    EXPECT_EQ(r.at("concours"), !cle.empty());
    EXPECT_EQ(r.at("participation_url"), cle);
  }
}

TEST_F(Compagnon, TitreDuServeurEtCleDeLaPageOuverte) {
  ouverts->marquer_ouverts(Document::array({concours(1, "https://marque.fr/redirection"),
                                            sans_cle(concours(5, "https://boutique.fr/jeu"))}));
  // The server lists marque.fr/jeu-noel as another contest, with its title, and the keyless
  // boutique page with a key.
  servir({concours(9, "https://marque.fr/jeu-noel", "Grand jeu de Noël"),
          concours(7, "https://boutique.fr/jeu", "Jeu de la boutique")});

  // The tab was redirected to another contest's page: the title is the server's, the key the
  // one of the page we opened.
  EXPECT_EQ(
      est_concours("https://marque.fr/jeu-noel").dump(),
      Document(
          {{"concours", true}, {"titre", "Grand jeu de Noël"}, {"participation_url", cle_de(1)}})
          .dump());
  // Without a key from the page we opened, the server's is used.
  EXPECT_EQ(est_concours("https://boutique.fr/jeu").at("participation_url"), cle_de(7));

  // With the server down, recently opened pages still count, with an empty title and only the key
  // they were opened with.
  serveur_en_panne();
  EXPECT_EQ(est_concours("https://marque.fr/jeu-noel").dump(),
            Document({{"concours", true}, {"titre", ""}, {"participation_url", cle_de(1)}}).dump());
  EXPECT_EQ(est_concours("https://boutique.fr/jeu").dump(),
            Document({{"concours", true}, {"titre", ""}, {"participation_url", ""}}).dump());

  // An unreadable configuration only says that this is not a contest.
  test::ecrire(dossiers.config(), "{pas du json");
  EXPECT_EQ(est_concours("https://marque.fr/jeu-noel").dump(),
            Document({{"concours", false}, {"titre", ""}, {"participation_url", ""}}).dump());
}

TEST_F(Compagnon, ReponsesDuConcoursTrouveSurLeServeur) {
  struct Cas {
    const char* nom;
    Document liste;
    const char* page;
    const char* attendu;
  };
  // Matching on the server's list: same host, then an exact path first, else the first contest
  // whose path holds the page's or is held by it, as text ("/jeu" is held by
  // "/concours/jeu-noel"); a root "/" holds and is held by nothing but "/". The contest's key is
  // matched too; answers blank in Unicode spacing count as none, others come back untrimmed.
  const Cas cas[] = {
      {"l'adresse exacte l'emporte sur une inclusion trouvée avant",
       {avec_reponses(concours(1, "https://site.fr/concours/jeu-noel"), "A"),
        avec_reponses(concours(2, "https://site.fr/jeu/"), "B")},
       "https://site.fr/jeu",
       R"({"reponses":"B","titre":"Jeu","principe":"Répondez à la question"})"},
      {"un chemin contenu dans l'autre, le premier concours gagne",
       {avec_reponses(concours(1, "https://www.site.fr/concours/jeu-noel?src=1"), "A"),
        avec_reponses(concours(2, "https://site.fr/jeu"), "B")},
       "https://site.fr/concours/jeu-noel-2031/",
       R"({"reponses":"A","titre":"Jeu","principe":"Répondez à la question"})"},
      {"le chemin de la page contenu dans celui du concours",
       {avec_reponses(concours(1, "https://site.fr/concours/jeu-noel"), "A")},
       "https://www.site.fr/jeu?utm=1",
       R"({"reponses":"A","titre":"Jeu","principe":"Répondez à la question"})"},
      {"la clé du concours est aussi regardée",
       {avec_reponses(concours(4, ""), "D")},
       "https://annuaire.example/c/4/",
       R"({"reponses":"D","titre":"Jeu","principe":"Répondez à la question"})"},
      {"la racine du concours ne contient rien",
       {avec_reponses(concours(1, "https://racine.fr/"), "A")},
       "https://racine.fr/autre",
       "null"},
      {"la racine de la page n'est contenue nulle part",
       {avec_reponses(concours(1, "https://racine.fr/jeu"), "A")},
       "https://racine.fr/",
       "null"},
      {"la racine égale à la racine, barre finale à part",
       {avec_reponses(concours(1, "https://racine.fr/"), "A")},
       "https://racine.fr",
       R"({"reponses":"A","titre":"Jeu","principe":"Répondez à la question"})"},
      {"un autre hôte",
       {avec_reponses(concours(1, "https://autre.fr/jeu"), "A")},
       "https://site.fr/jeu",
       "null"},
      {"des réponses faites de blancs",
       {avec_reponses(concours(1, "https://site.fr/jeu"), " \t\u00a0\u2003\n")},
       "https://site.fr/jeu",
       "null"},
      {"des réponses absentes",
       {concours(1, "https://site.fr/jeu")},
       "https://site.fr/jeu",
       "null"},
      {"des réponses nulles",
       {avec_reponses(concours(1, "https://site.fr/jeu"), nullptr)},
       "https://site.fr/jeu",
       "null"},
      {"sans titre ni principe",
       {Document{
           {"url_finale", "https://site.fr/jeu"}, {"participation_url", ""}, {"reponses", " B "}}},
       "https://site.fr/jeu",
       R"({"reponses":" B ","titre":"","principe":""})"},
      {"une adresse illisible",
       {avec_reponses(concours(1, "https://site.fr/jeu"), "A")},
       "http://[::1/jeu",
       "null"},
      {"une adresse sans hôte",
       {avec_reponses(concours(1, "https://site.fr/jeu"), "A")},
       "site.fr/jeu",
       "null"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case replaces the whole list the server sends.
    servir(c.liste);
    EXPECT_EQ(resultat(c.page).dump(), c.attendu);
  }

  servir({avec_reponses(concours(1, "https://site.fr/jeu"), "A")});
  serveur_en_panne();
  // A failed server call and a missing url both give a null result with status 200.
  EXPECT_EQ(get("/api/reponses?url=" + encoder("https://site.fr/jeu")).dump(),
            R"({"resultat":null})");
  EXPECT_EQ(get("/api/reponses").dump(), R"({"resultat":null})");
}

TEST_F(Compagnon, AssistantAutorise) {
  // assistant_actif follows JSON truth: false, null, 0, "" and empty arrays or objects deny, any
  // other value allows, even "non".
  const std::pair<Document, bool> cas[] = {
      {true, true},
      {false, false},
      {nullptr, false},
      {0, false},
      {1, true},
      {"", false},
      {"non", true},
      {Document::array(), false},
      {Document::object(), false},
      {Document::array({0}), true},
  };
  for (const auto& [valeur, actif] : cas) {
    SCOPED_TRACE(valeur.dump());
    reglages({{"assistant_actif", valeur}});
    EXPECT_EQ(get("/api/assistant-autorise").dump(),
              Document({{"autorise", actif}, {"assistant", actif}}).dump());
  }
  reglages(Document::object());
  // Asked by the extension, whose origin the answer names.
  const auto r = test::envoyer(port, "GET", "/api/assistant-autorise",
                               {{"Origin", std::string(http::ORIGINE_EXTENSION)}});
  EXPECT_EQ(r.statut, 200u);
  EXPECT_EQ(r.corps, R"({"autorise":false,"assistant":false})");
  EXPECT_EQ(r.entete("Access-Control-Allow-Origin"), http::ORIGINE_EXTENSION);
  EXPECT_EQ(r.entete("Access-Control-Allow-Private-Network"), "true");

  test::ecrire(dossiers.config(), "{pas du json");
  // An unreadable configuration leaves the request without any answer.
  EXPECT_FALSE(test::envoyer(port, "GET", "/api/assistant-autorise").recue);
}

// Any page the user visits could otherwise set statuses and make the program call the contest
// server with the user's key.
TEST_F(Compagnon, SeulsLExtensionEtNosPagesAppellentCesRoutes) {
  // A second contest server counts the calls; the settings point at it instead of the fixture's.
  std::atomic<int> demandes = 0;
  test::ServeurConcours compteur([&](const std::string&) {
    ++demandes;
    return test::reponse_http(200, "OK", R"({"concours":[]})");
  });
  reglages(Document::object(), compteur.base());
  // A row for key 1 exists, so allowed status posts have something to update.
  store->marquer_ouvert(Document::array({concours(1, "https://marque.fr/jeu")}));
  const std::string propre = "http://127.0.0.1:" + std::to_string(port);
  const std::string extension(http::ORIGINE_EXTENSION);
  using Entetes = std::vector<std::pair<std::string, std::string>>;
  struct Cas {
    Entetes entetes;
    unsigned statut;
  };
  // Allowed: the extension's exact origin, the server's own, no Origin, and Sec-Fetch-Site
  // same-origin or none. Refused: any other origin, "null", another extension, a trailing slash,
  // two Origin headers, and cross-site or same-site.
  const Cas cas[] = {
      {{{"Origin", extension}}, 200},
      {{{"Origin", propre}}, 200},
      // A local program, or a page of ours fetched without Origin.
      {{}, 200},
      {{{"Sec-Fetch-Site", "same-origin"}}, 200},
      {{{"Sec-Fetch-Site", "none"}}, 200},
      {{{"Origin", "https://marque.fr"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Origin", "chrome-extension://abcdefghijklmnopabcdefghijklmnop"}}, 403},
      {{{"Origin", extension + "/"}}, 403},
      {{{"Origin", extension}, {"Origin", "https://marque.fr"}}, 403},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      {{{"Sec-Fetch-Site", "same-site"}}, 403},
  };
  const std::string page = "/api/reponses?url=" + encoder("https://marque.fr/jeu");
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.entetes));
    // Read before the request, so only this case's calls are compared.
    const int avant = demandes;
    const auto r = test::envoyer(port, "GET", page, c.entetes);
    EXPECT_EQ(r.statut, c.statut);
    // Refused before any work: the contest server is not asked.
    EXPECT_EQ(demandes - avant, c.statut == 200 ? 1 : 0);
    // Allowed requests write "valide", refused ones try "refus", so a row still at "valide" proves
    // a refused post changed nothing.
    const auto statut = test::envoyer(
        port, "POST", "/api/statut", c.entetes,
        Document{{"participation_url", cle_de(1)}, {"statut", c.statut == 200 ? "valide" : "refus"}}
            .dump());
    EXPECT_EQ(statut.statut, c.statut);
    EXPECT_EQ(ligne_suivi(cle_de(1)).at("statut_participation"), "valide");
    // The preflight gets 204 where allowed, 403 elsewhere.
    const auto prevol = test::envoyer(port, "OPTIONS", "/api/statut", c.entetes);
    EXPECT_EQ(prevol.statut, c.statut == 200 ? 204u : 403u);
  }
}

TEST_F(Compagnon, AdressesEtStatutsTropLongsRefuses) {
  store->marquer_ouvert(Document::array({concours(1, "https://marque.fr/jeu")}));
  // 8192 + 18 characters; limite keeps the first 8192, which both routes accept while the longer
  // one gets 400.
  const std::string longue = "https://marque.fr/" + std::string(8 * 1024, 'a');
  const std::string limite = longue.substr(0, 8 * 1024);
  for (const char* route : {"/api/est-concours", "/api/reponses"}) {
    SCOPED_TRACE(route);
    EXPECT_EQ(test::envoyer(port, "GET", std::string(route) + "?url=" + encoder(longue)).statut,
              400u);
    EXPECT_EQ(test::envoyer(port, "GET", std::string(route) + "?url=" + encoder(limite)).statut,
              200u);
  }
  struct Cas {
    Document corps;
    unsigned statut;
  };
  // 64 characters of two bytes each are still 64 characters.
  std::string statut_64;
  for (int i = 0; i < 64; ++i) statut_64 += "é";
  // 65 ASCII letters are refused while 64 "é", 128 bytes, pass, so the status limit counts
  // characters.
  const Cas cas[] = {
      {{{"participation_url", cle_de(1)}, {"statut", std::string(65, 'v')}}, 400},
      {{{"participation_url", longue}, {"statut", "valide"}}, 400},
      {{{"url", longue}, {"statut", "valide"}}, 400},
      {{{"participation_url", cle_de(1)}, {"statut", statut_64}}, 200},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.dump().substr(0, 80));
    const Document avant = ligne_suivi(cle_de(1));
    const auto r = test::envoyer(port, "POST", "/api/statut", {}, c.corps.dump());
    EXPECT_EQ(r.statut, c.statut);
    // A refused post answers ok false and leaves the row and the total of one row unchanged.
    if (c.statut == 400) {
      EXPECT_EQ(Document::parse(r.corps).at("ok"), false);
      EXPECT_EQ(ligne_suivi(cle_de(1)), avant);
      EXPECT_EQ(store->stats().at("total"), 1);
    }
  }
}

TEST_F(Compagnon, StatutAvecUneCle) {
  // The row is made with profile "Default"; a status post must change only statut_participation.
  store->marquer_ouvert(Document::array({concours(1, "https://marque.fr/jeu")}), "Default");
  const Document avant = ligne_suivi(cle_de(1));

  EXPECT_EQ(statut(R"({"participation_url":")" + cle_de(1) + R"(","statut":"non_participe"})"),
            std::pair(200u, Document{{"ok", true}}));
  Document attendu = avant;
  attendu["statut_participation"] = "non_participe";
  EXPECT_EQ(ligne_suivi(cle_de(1)), attendu);

  // Without a status the row still counts as opened, with the empty text.
  EXPECT_EQ(statut(R"({"participation_url":")" + cle_de(1) + R"("})").second,
            (Document{{"ok", true}}));
  EXPECT_EQ(ligne_suivi(cle_de(1)).at("statut_participation"), "");
  EXPECT_TRUE(store->deja_ouverts().contains(cle_de(1)));

  // A key without a row is taken as it is: nothing to change, and nothing is asked.
  EXPECT_EQ(statut(R"({"participation_url":"https://inconnu.fr/x","statut":"valide",)"
                   R"("url":"https://inconnu.fr/x"})"),
            std::pair(200u, Document{{"ok", true}}));
  EXPECT_EQ(lignes_suivi(), 1u);
  EXPECT_TRUE(contests.cibles().empty());
}

TEST_F(Compagnon, StatutDUnePageRecemmentOuverte) {
  store->marquer_ouvert(Document::array({concours(1, "https://marque.fr/jeu")}), "Default");
  ouverts->marquer_ouverts(Document::array({concours(1, "https://marque.fr/jeu")}));
  const Document avant = ligne_suivi(cle_de(1));
  // The database clock moves 120 s, so an unchanged date_participation shows the opening date
  // kept.
  secondes_base = 120;

  // An empty, null or absent key each falls back to the page address, matched through the recent
  // list on host marque.fr.
  for (const char* cle : {R"("participation_url":"",)", R"("participation_url":null,)", ""}) {
    SCOPED_TRACE(cle);
    EXPECT_EQ(statut(std::string("{") + cle +
                     R"("url":"https://www.marque.fr/merci/","statut":"valide"})"),
              std::pair(200u, Document{{"ok", true}}));
  }
  // The opening date stays the one of the opening.
  Document attendu = avant;
  attendu["statut_participation"] = "valide";
  EXPECT_EQ(ligne_suivi(cle_de(1)), attendu);
  // The recent list answered, so the contest server was never asked.
  EXPECT_TRUE(contests.cibles().empty());
}

TEST_F(Compagnon, StatutDUnePageQueSeulLeServeurConnait) {
  servir({concours(11, "https://ailleurs.fr/jeu"), concours(12, "https://serveur-seul.fr/jeu")});
  // The page is only on the server's list; its trailing slash does not stop the match.
  secondes_base = 300;
  EXPECT_EQ(statut(R"({"url":"https://serveur-seul.fr/jeu/","statut":"non_participe"})"),
            std::pair(200u, Document{{"ok", true}}));
  // Marked opened now, then given the reported status.
  EXPECT_EQ(ligne_suivi(cle_de(12)).dump(),
            Document({{"concours_id", 12},
                      {"titre", "Jeu"},
                      {"lot", lot_de(12)},
                      {"decision", "manuel"},
                      {"statut_participation", "non_participe"},
                      {"date_participation", store::texte_utc(instant_base(300))},
                      {"profil", ""}})
                .dump());

  // A contest found on the server that had a row keeps its decision, title and profile.
  store->enregistrer_decision(11, cle_de(11), "Ancien titre", "Ancien lot", "aucune");
  // The earlier row's null profil stays null, while a new row gets an empty one.
  EXPECT_EQ(statut(R"({"url":"https://ailleurs.fr/jeu","statut":"valide"})").first, 200u);
  EXPECT_EQ(ligne_suivi(cle_de(11)).dump(),
            Document({{"concours_id", 11},
                      {"titre", "Ancien titre"},
                      {"lot", "Ancien lot"},
                      {"decision", "aucune"},
                      {"statut_participation", "valide"},
                      {"date_participation", store::texte_utc(instant_base(300))},
                      {"profil", nullptr}})
                .dump());
}

TEST_F(Compagnon, StatutDUnePageInconnue) {
  // Its first 80 characters hold one outside ASCII, so they take 81 bytes.
  const std::string titre = "https://inconnu.fr/é/" + std::string(59, 'a');
  const std::string longue = titre + "/fin-de-l-adresse";

  struct Cas {
    const char* nom;
    bool serveur_ok;
    Document corps;
    Document reponse;
    Document ligne;  // the row then stored under the address, or null
  };
  // Only valide on an address with no server contest makes a row, with no contest id, an empty
  // prize, decision manuel and the address as title; non_participe, an empty body, no address, or
  // a server contest without key are answered ignore.
  const Cas cas[] = {
      {"non_participe ne crée rien",
       true,
       {{"url", "https://inconnu.fr/a"}, {"statut", "non_participe"}},
       {{"ok", true}, {"ignore", true}},
       nullptr},
      {"ni clé ni adresse",
       true,
       {{"statut", "valide"}},
       {{"ok", true}, {"ignore", true}},
       nullptr},
      {"rien du tout", true, Document::object(), {{"ok", true}, {"ignore", true}}, nullptr},
      {"valide crée sa ligne",
       true,
       {{"url", longue}, {"statut", "valide"}},
       {{"ok", true}},
       {{"concours_id", nullptr},
        {"titre", titre},
        {"lot", ""},
        {"decision", "manuel"},
        {"statut_participation", "valide"},
        {"date_participation", store::texte_utc(instant_base(0))},
        {"profil", ""}}},
      {"un concours du serveur sans clé n'a pas de ligne",
       true,
       {{"url", "https://sans-cle.fr/jeu"}, {"statut", "valide"}},
       {{"ok", true}, {"ignore", true}},
       nullptr},
      {"serveur en panne, valide crée sa ligne",
       false,
       {{"url", "https://inconnu.fr/b"}, {"statut", "valide"}},
       {{"ok", true}},
       {{"concours_id", nullptr},
        {"titre", "https://inconnu.fr/b"},
        {"lot", ""},
        {"decision", "manuel"},
        {"statut_participation", "valide"},
        {"date_participation", store::texte_utc(instant_base(0))},
        {"profil", ""}}},
  };
  servir({concours(1, "https://marque.fr/jeu"), sans_cle(concours(20, "https://sans-cle.fr/jeu"))});
  std::size_t lignes = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The outage lasts for the rest of the loop, so it comes in the last case.
    if (!c.serveur_ok) serveur_en_panne();
    EXPECT_EQ(statut(c.corps.dump()), std::pair(200u, c.reponse));
    // An empty url skips the row check.
    const std::string url(base::texte_de(c.corps, "url"));
    if (!url.empty()) {
      EXPECT_EQ(ligne_suivi(url).dump(), c.ligne.dump());
    }
    // Running count of the rows the cases so far should have made.
    lignes += !c.ligne.is_null();
    EXPECT_EQ(lignes_suivi(), lignes);
  }
}

TEST_F(Compagnon, StatutEnEchec) {
  // Bodies of the wrong shape: not an object, a status or key of the wrong type, an address that
  // cannot be split.
  const char* corps[] = {
      "[1, 2]",
      R"({"participation_url":"https://annuaire.example/c/1","statut":5})",
      R"({"participation_url":["x"],"statut":"valide"})",
      // The page address cannot even be split.
      R"({"url":"http://[::1/jeu","statut":"valide"})",
  };
  for (const char* c : corps) {
    SCOPED_TRACE(c);
    const auto [code, reponse] = statut(c);
    EXPECT_EQ(code, 500u);
    ASSERT_TRUE(reponse.is_object());
    EXPECT_EQ(reponse.at("ok"), false);
    EXPECT_FALSE(reponse.at("message").get<std::string>().empty());
    // The error answer has exactly ok and message.
    EXPECT_EQ(std::distance(reponse.begin(), reponse.end()), 2);
  }
  // No failed post leaves a row.
  EXPECT_EQ(lignes_suivi(), 0u);
}

}  // namespace
}  // namespace ludavia::triage
