/*
 * Tests the real HTTP server over loopback sockets. The Serveur_ fixture starts it on a free port
 * with a LocalStore in a temporary folder and records the origin of the program's own pages. Tests
 * send requests through envoyer, or raw bytes through brut, to check routing, headers, the Origin
 * and Host rules, saving and reading the config, malformed and oversized requests, slow clients
 * and stopping. The PremierPlan tests start their own server, whose montrer callback counts how
 * often the route asks the program to show itself.
 */
#include "http/serveur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "client_http.h"
#include "dossier_temporaire.h"
#include "http/client_local.h"
#include "http/handler.h"
#include "ludavia/version.h"
#include "store/config.h"

namespace ludavia::http {
namespace {

using test::envoyer;
using test::lire;
using Entetes = std::vector<std::pair<std::string, std::string>>;
using Noms = std::vector<std::string>;

class Serveur_ : public ::testing::Test {
 protected:
  // ServeurHttpPressé passes tighter Limites; the default is used everywhere else.
  explicit Serveur_(Limites limites = {}) {
    std::filesystem::create_directories(tmp / "donnees");
    auto ctx = std::make_shared<Contexte>();
    ctx->dossiers = {tmp.chemin(), tmp / "donnees"};
    // As in the program, the routes always have a database behind them.
    ctx->store = std::make_shared<store::LocalStore>(ctx->dossiers.base());
    dossiers = ctx->dossiers;
    serveur = std::make_unique<Serveur>(ctx, 0, limites);
    serveur->demarrer();
    port = serveur->port();
    // The only Origin treated as the program's own pages: same scheme, address and port.
    origine = "http://127.0.0.1:" + std::to_string(port);
  }
  // Sends the bytes exactly as given, for requests envoyer cannot shape, such as a missing or
  // repeated Host.
  test::ReponseBrute brut(const std::string& octets) {
    return test::analyser(test::echanger(port, octets));
  }

  test::DossierTemporaire tmp;
  store::Dossiers dossiers;
  std::unique_ptr<Serveur> serveur;
  std::uint16_t port = 0;
  std::string origine;
};

using ServeurHttp = Serveur_;

TEST_F(ServeurHttp, RouteStatutEtEntetesDeChaqueSorteDeReponse) {
  // Expected header names in order. Pages and JSON answers share the same list, errors carry no
  // Cache-Control, and pre-flights carry no Content-Type.
  const Noms PAGE = {"Date", "Content-Type", "Content-Length", "Cache-Control"};
  const Noms JSON = PAGE;
  const Noms ERREUR = {"Date", "Content-Type", "Content-Length"};
  const Noms PREVOL = {"Date",
                       "Access-Control-Allow-Origin",
                       "Access-Control-Allow-Methods",
                       "Access-Control-Allow-Headers",
                       "Access-Control-Allow-Private-Network",
                       "Content-Length"};
  struct Cas {
    const char* methode;
    const char* cible;
    const char* ligne_statut;
    Noms entetes;
    const char* type;
  };
  // Paths match exactly: a trailing slash, different case or a percent-encoded letter gives 404,
  // while a query string is ignored. Unknown GET or POST paths give 404, other methods give 501
  // even on known routes, and OPTIONS gives 204 on any path.
  const Cas cas[] = {
      {"GET", "/", "HTTP/1.0 200 OK", PAGE, "text/html; charset=utf-8"},
      {"GET", "/triage", "HTTP/1.0 200 OK", PAGE, "text/html; charset=utf-8"},
      {"GET", "/regions", "HTTP/1.0 200 OK", PAGE, "text/html; charset=utf-8"},
      {"GET", "/?onglet=2", "HTTP/1.0 200 OK", PAGE, "text/html; charset=utf-8"},
      {"GET", "/api/config", "HTTP/1.0 200 OK", JSON, "application/json; charset=utf-8"},
      {"GET", "/api/config?x=1", "HTTP/1.0 200 OK", JSON, "application/json; charset=utf-8"},
      {"GET", "/api/config/", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"GET", "/API/config", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"GET", "/api/%63onfig", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"GET", "/triage/", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"GET", "/api/statistiques", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"POST", "/", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"POST", "/nulle-part", "HTTP/1.0 404 Not Found", ERREUR, "text/html; charset=utf-8"},
      {"DELETE", "/api/config", "HTTP/1.0 501 Not Implemented", ERREUR, "text/html; charset=utf-8"},
      {"HEAD", "/", "HTTP/1.0 501 Not Implemented", ERREUR, "text/html; charset=utf-8"},
      {"PUT", "/nulle-part", "HTTP/1.0 501 Not Implemented", ERREUR, "text/html; charset=utf-8"},
      {"OPTIONS", "/api/ouvrir", "HTTP/1.0 204 No Content", PREVOL, nullptr},
      {"OPTIONS", "/nulle-part", "HTTP/1.0 204 No Content", PREVOL, nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.methode) + " " + c.cible);
    const auto r = envoyer(port, c.methode, c.cible);
    EXPECT_EQ(r.ligne_statut, c.ligne_statut);
    EXPECT_EQ(r.noms_entetes(), c.entetes);
    if (c.type) {
      EXPECT_EQ(r.entete("Content-Type"), c.type);
    }
    // Content-Length matches the body for every kind of response, including 0 for a pre-flight.
    EXPECT_EQ(r.entete("Content-Length"), std::to_string(r.corps.size()));
  }
}

TEST_F(ServeurHttp, ValeursExactesDesEntetes) {
  const auto page = envoyer(port, "GET", "/");
  EXPECT_EQ(page.entete("Cache-Control"), "no-store, no-cache, must-revalidate");
  // Checks the IMF-fixdate form, in GMT with English day and month names.
  EXPECT_TRUE(std::regex_match(*page.entete("Date"),
                               std::regex(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d )"
                                          R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                                          R"(\d{4} \d\d:\d\d:\d\d GMT)")))
      << *page.entete("Date");

  EXPECT_EQ(envoyer(port, "GET", "/api/config").entete("Cache-Control"), "no-store");

  // A companion route's pre-flight names the extension that asked, not every origin.
  const auto prevol =
      envoyer(port, "OPTIONS", "/api/statut", {{"Origin", std::string(ORIGINE_EXTENSION)}});
  // The six PREVOL headers, with Vary: Origin added last, make seven; index 1 holds the allowed
  // origin and index 5 Content-Length "0".
  ASSERT_EQ(prevol.entetes.size(), 7u);
  EXPECT_EQ(prevol.entetes[1].second, ORIGINE_EXTENSION);
  EXPECT_EQ(prevol.entetes[2].second, "GET, POST, OPTIONS");
  EXPECT_EQ(prevol.entetes[3].second, "Content-Type");
  EXPECT_EQ(prevol.entetes[4].second, "true");
  EXPECT_EQ(prevol.entetes[5].second, "0");
  EXPECT_EQ(prevol.entetes[6], std::make_pair(std::string("Vary"), std::string("Origin")));
  EXPECT_EQ(prevol.corps, "");
}

TEST_F(ServeurHttp, LesPagesPortentLaVersion) {
  for (const char* cible : {"/", "/triage", "/regions"}) {
    SCOPED_TRACE(cible);
    const auto r = envoyer(port, "GET", cible);
    EXPECT_NE(r.corps.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_EQ(r.corps.find("__VERSION__"), std::string::npos);
  }
  EXPECT_NE(envoyer(port, "GET", "/").corps.find("v" + std::string(VERSION)), std::string::npos);
}

TEST_F(ServeurHttp, RegleOrigine) {
  const std::string corps = R"({"serveur":{},"options":{"taille_lot":4}})";
  struct Cas {
    const char* methode;
    const char* cible;
    std::optional<std::string> origine;
    unsigned statut;
  };
  // Only the exact own origin or no Origin at all passes. localhost with the same port, "null" and
  // an empty Origin are all refused.
  const Cas cas[] = {
      {"POST", "/api/config", "http://evil.example", 403},
      {"POST", "/api/config", "http://127.0.0.1:1", 403},
      {"POST", "/api/config", "http://localhost:" + std::to_string(port), 403},
      {"POST", "/api/config", "null", 403},
      {"POST", "/api/config", "", 403},
      {"GET", "/api/config", "http://evil.example", 403},
      {"GET", "/api/stats", "http://evil.example", 403},
      // It would call the contest server for any page that asked.
      {"POST", "/api/tester-connexion", "http://evil.example", 403},
      {"POST", "/api/config", origine, 200},
      {"POST", "/api/config", std::nullopt, 200},
      {"GET", "/api/config", origine, 200},
      // Pages, other paths and the other pre-flights are not subject to the rule; the companion
      // routes have their own, tested with them.
      {"GET", "/", "http://evil.example", 200},
      {"GET", "/nulle-part", "http://evil.example", 404},
      {"GET", "/api/est-concours", "http://evil.example", 403},
      {"POST", "/api/statut", "http://evil.example", 403},
      {"OPTIONS", "/api/config", "http://evil.example", 204},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.methode) + " " + c.cible + " Origin " + c.origine.value_or("-"));
    std::filesystem::remove(dossiers.config());
    Entetes entetes;
    if (c.origine) entetes.emplace_back("Origin", *c.origine);
    const auto r =
        envoyer(port, c.methode, c.cible, entetes,
                std::string_view(c.methode) == "POST" ? std::optional(corps) : std::nullopt);
    EXPECT_EQ(r.statut, c.statut);
    if (c.statut == 403) {
      EXPECT_FALSE(std::filesystem::exists(dossiers.config())) << "a refused save writes nothing";
      EXPECT_FALSE(r.entete("Access-Control-Allow-Origin"));
    }
  }
}

TEST_F(ServeurHttp, RegleHote) {
  const std::string p = std::to_string(port);
  struct Cas {
    std::optional<std::string> hote;
    unsigned statut;
  };
  const Cas cas[] = {
      {"127.0.0.1:" + p, 200},
      {"127.0.0.1", 200},
      {"localhost:" + p, 200},
      {"LocalHost", 200},
      {"[::1]:" + p, 200},
      {"[::1]", 200},
      {"", 200},
      {std::nullopt, 200},
      {"evil.example", 403},
      {"evil.example:" + p, 403},
      {"127.0.0.1.evil.example", 403},
      {"localhost.evil.example", 403},
      {"127.0.0.2:" + p, 403},
      {"[::2]:" + p, 403},
      {"[::1]x", 403},
      {"127.0.0.1:80x", 403},
      {"0.0.0.0", 403},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE("Host " + c.hote.value_or("(absent)"));
    std::string req = "GET /api/config HTTP/1.0\r\n";
    if (c.hote) req += "Host: " + *c.hote + "\r\n";
    req += "\r\n";
    const auto r = brut(req);
    EXPECT_EQ(r.statut, c.statut);
    if (c.statut == 403) {
      // A refused answer must not include the config's contents.
      EXPECT_EQ(r.corps.find("api_key"), std::string::npos);
    }
  }
  // A second, foreign Host is refused too, and the rule covers pages and pre-flights.
  EXPECT_EQ(brut("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n").statut, 403u);
  EXPECT_EQ(envoyer(port, "GET", "/", {{"Host", "evil.example"}}).statut, 403u);
  EXPECT_EQ(envoyer(port, "OPTIONS", "/api/statut", {{"Host", "evil.example"}}).statut, 403u);
}

TEST_F(ServeurHttp, ConfigAllerRetourEnUtf8) {
  const std::string cfg =
      R"({"serveur":{"url":"https://concours.fr","api_key":"clé"},"options":{"mes_regions":["Île-de-France"],"note":"🎁"}})";
  const auto ecrit = envoyer(port, "POST", "/api/config", {}, cfg);
  EXPECT_EQ(ecrit.statut, 200u);
  EXPECT_EQ(ecrit.corps, R"({"ok":true})");
  EXPECT_NE(lire(dossiers.config()).find("\"Île-de-France\""), std::string::npos);

  const auto lu = envoyer(port, "GET", "/api/config");
  // The read returns the saved bytes unchanged, with key order kept.
  EXPECT_EQ(lu.corps, cfg);
  EXPECT_EQ(lu.entete("Content-Length"), std::to_string(cfg.size()));
}

TEST_F(ServeurHttp, PostSansCorpsVautObjetVide) {
  const auto r = brut("POST /api/config HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(r.statut, 200u);
  // A POST with no body is saved as an empty object, while an unknown path still gives 404.
  EXPECT_EQ(lire(dossiers.config()), "{}");
  EXPECT_EQ(brut("POST /nulle-part HTTP/1.0\r\n\r\n").statut, 404u);
}

TEST_F(ServeurHttp, ConfigQuiNEstPasUnObjetEstRefusee) {
  // Arrays, strings, numbers and null get 400 with "ok": false, and nothing is written.
  for (const char* corps : {"[1,2]", "\"texte\"", "42", "null"}) {
    SCOPED_TRACE(corps);
    const auto r = envoyer(port, "POST", "/api/config", {}, corps);
    EXPECT_EQ(r.statut, 400u);
    EXPECT_EQ(Document::parse(r.corps)["ok"], false);
    EXPECT_FALSE(std::filesystem::exists(dossiers.config()));
  }
}

TEST_F(ServeurHttp, RequeteIllisibleFermeeSansReponsePuisServeurContinue) {
  const std::string tete = "POST /api/config HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string IMBRIQUE = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}";
  // Broken JSON, invalid UTF-8, a non-numeric or negative Content-Length, a body shorter than
  // announced, a deeply nested body and an empty connection each close without a response.
  const std::string fermees[] = {
      tete + "Content-Length: 5\r\n\r\n{pas",
      "POST /nulle-part HTTP/1.1\r\nContent-Length: 8\r\n\r\nnon-json",
      tete + "Content-Length: 3\r\n\r\n\"\xff\"",
      tete + "Content-Length: abc\r\n\r\n{}",
      tete + "Content-Length: -1\r\n\r\n{}",
      tete + "Content-Length: 20\r\n\r\n{}",  // the client gives up before the rest
      tete + "Content-Length: " + std::to_string(IMBRIQUE.size()) + "\r\n\r\n" + IMBRIQUE,
      "",
  };
  for (const auto& octets : fermees) {
    SCOPED_TRACE(octets);
    // The client stops sending after these bytes.
    const auto r = test::analyser(test::echanger(port, octets, std::chrono::seconds(10), true));
    EXPECT_FALSE(r.recue) << r.ligne_statut;
    EXPECT_EQ(envoyer(port, "GET", "/").statut, 200u) << "the next request is served";
  }
  const auto trop =
      test::analyser(test::echanger(port, tete + "Content-Length: 16777217\r\n\r\n{}"));
  EXPECT_EQ(trop.statut, 413u);
  EXPECT_EQ(trop.corps, R"({"ok":false,"message":"Envoi refusé : les données dépassent 16 Mo."})");
  EXPECT_FALSE(std::filesystem::exists(dossiers.config()));
}

TEST_F(ServeurHttp, CeQuiNEstPasHttpRecoit400) {
  for (const char* octets :
       {"BONJOUR\r\n\r\n", "GET\r\n\r\n", "GET / HTTP/1.1\r\nsans deux points\r\n\r\n",
        "GET / FTP/1.0\r\n\r\n"}) {
    SCOPED_TRACE(octets);
    const auto r = brut(octets);
    EXPECT_EQ(r.statut, 400u);
    EXPECT_FALSE(r.entete("Access-Control-Allow-Origin"));
  }
  // A 70000-byte header gets 431, while the 40000-byte cookie below is served, so the header cap
  // lies between the two.
  const auto trop = brut("GET / HTTP/1.1\r\nX-Long: " + std::string(70000, 'a') + "\r\n\r\n");
  EXPECT_EQ(trop.statut, 431u);
  // Large cookie headers from other local programs still pass.
  EXPECT_EQ(envoyer(port, "GET", "/", {{"Cookie", std::string(40000, 'c')}}).statut, 200u);
}

TEST_F(ServeurHttp, EchecDansUneRouteFermeSansReponse) {
  // A damaged config file makes GET /api/config fail; the connection closes and other routes keep
  // working.
  test::ecrire(dossiers.config(), "{cassé");
  EXPECT_FALSE(envoyer(port, "GET", "/api/config").recue);
  EXPECT_EQ(envoyer(port, "GET", "/").statut, 200u);
  // A whole document repairs it.
  EXPECT_EQ(envoyer(port, "POST", "/api/config", {}, R"({"options":{}})").statut, 200u);
  EXPECT_EQ(envoyer(port, "GET", "/api/config").corps, R"({"options":{}})");
}

TEST_F(ServeurHttp, ArretLibereLePort) {
  serveur->arreter();
  EXPECT_TRUE(test::port_libre(port));
  // Already stopped, so the second call must not throw.
  serveur->arreter();  // a second stop is harmless
}

class ServeurHttpPressé : public Serveur_ {
 protected:
  // The 1024-byte body cap appears in the 413 message below; the 300 ms limit makes slow clients
  // time out within the 3 s checked below.
  ServeurHttpPressé() : Serveur_(Limites{std::chrono::milliseconds(300), 1024}) {}
};

TEST_F(ServeurHttpPressé, ClientLentOuTropGrosFermeSansBloquerLesAutres) {
  const std::string lents[] = {
      "",                                                          // nothing at all
      "GET / HTTP/1.1\r\nHost: 127",                               // head never finished
      "POST /api/config HTTP/1.1\r\nContent-Length: 10\r\n\r\n{",  // body never finished
  };
  for (const auto& octets : lents) {
    SCOPED_TRACE(octets);
    std::string recu;
    // The slow client runs on its own thread while the main thread makes a normal request.
    std::thread lent([&] { recu = test::echanger(port, octets, std::chrono::seconds(5)); });
    // Meanwhile the server answers others at once.
    EXPECT_EQ(envoyer(port, "GET", "/").statut, 200u);
    const auto debut = std::chrono::steady_clock::now();
    lent.join();
    // An empty reply means the server closed the connection without answering.
    EXPECT_EQ(recu, "");
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
  }
  // Too large a body, announced or sent in chunks, is refused with a French reason.
  for (const std::string& octets :
       {std::string("POST /api/config HTTP/1.0\r\nContent-Length: 1025\r\n\r\n"),
        "POST /api/config HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n401\r\n" +
            std::string(1025, ' ') + "\r\n0\r\n\r\n"}) {
    const auto r = test::analyser(test::echanger(port, octets));
    EXPECT_EQ(r.statut, 413u);
    EXPECT_EQ(r.corps,
              R"({"ok":false,"message":"Envoi refusé : les données dépassent 1024 octets."})");
  }
  // 1000 spaces plus "{}" come to 1002 bytes, under the cap, and leading whitespace is still valid
  // JSON.
  EXPECT_EQ(envoyer(port, "POST", "/api/config", {}, std::string(1000, ' ') + "{}").statut, 200u);
}

// A second start asks the running program to show itself, through the local route that only
// a local program or the program's own pages may call.
TEST(PremierPlan, UnSecondDemarrageDemandeAuProgrammeDeSeMontrer) {
  // Runs once with montrer reporting success and once with it reporting failure.
  for (const bool reussit : {true, false}) {
    SCOPED_TRACE(reussit ? "montré" : "rien à montrer");
    test::DossierTemporaire tmp;
    std::atomic<int> demandes{0};
    auto ctx = std::make_shared<Contexte>();
    ctx->dossiers = {tmp.chemin(), tmp.chemin()};
    ctx->store = std::make_shared<store::LocalStore>(ctx->dossiers.base());
    // Counts calls so the test can prove that a refused request never reaches montrer.
    ctx->montrer = [&demandes, reussit] {
      ++demandes;
      return reussit;
    };
    Serveur serveur(ctx, 0);
    serveur.demarrer();

    const auto etranger = envoyer(serveur.port(), "POST", "/api/premier-plan",
                                  {{"Origin", "http://evil.example"}}, std::string("{}"));
    EXPECT_EQ(etranger.statut, 403u);
    EXPECT_EQ(demandes, 0);

    // demander_premier_plan sends the request as a local program would, with no Origin, and
    // returns what montrer reported.
    EXPECT_EQ(demander_premier_plan(serveur.port()), reussit);
    EXPECT_EQ(demandes, 1);
    if (!reussit) {
      const auto r = envoyer(serveur.port(), "POST", "/api/premier-plan", {}, std::string("{}"));
      EXPECT_EQ(r.statut, 500u);
      // When montrer reports failure, the 500 body tells the user which address to open.
      EXPECT_NE(r.corps.find("ouvrez http://127.0.0.1:8765"), std::string::npos) << r.corps;
    }
    serveur.arreter();
  }
}

// Nothing on the port, or a program there that never answers: the request gives up.
TEST(PremierPlan, PersonneNeRepondAbandonDansLesDeuxSecondes) {
  // Nothing listens on port 1, so the connection is refused and the call returns false.
  EXPECT_FALSE(demander_premier_plan(1));
  boost::asio::io_context io;
  // The operating system completes the connection into the backlog, but nothing ever reads or
  // answers, so the give-up has to come from the timeout in demander_premier_plan.
  boost::asio::ip::tcp::acceptor muet(
      io, {boost::asio::ip::address_v4::loopback(), 0});  // listens, never accepts
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_FALSE(demander_premier_plan(muet.local_endpoint().port()));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
}

}  // namespace
}  // namespace ludavia::http
