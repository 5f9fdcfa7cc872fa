// Raw bytes as they would arrive on connections to the local server: each request is read by
// Beast's parser with the server's limits and handed to the Handler the way a connection does,
// over a real data folder and tracking database. Up to four requests follow one another, so that
// what one stores, the next one reads. Failures that escape a route end the request, as on the
// server; any other fault, or an answer that breaks its own headers or is not JSON where it says
// so, stops the run.
//
// Only the routes that neither open the browser nor ask the contest server whatever the request
// holds are run; the settings name a contest server on a closed port of this machine, so that the
// status report, which may look a page up in the contest list, fails at once without leaving it.
// Should a route try to start a browser all the same, none can be found: there is no Chrome among
// the candidates and nothing on the PATH.
#include <SQLiteCpp/Database.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/lecture_json.h"
#include "comparaison.h"
#include "http/contexte.h"
#include "http/handler.h"
#include "http/reponse.h"
#include "http/routes.h"
#include "http/serveur.h"
#include "server_client/api_client.h"
#include "store/config.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
namespace fs = std::filesystem;
using ludavia::fuzz::echec;
using ludavia::http::Reponse;

// The program's own origin, as the server gives it to each Handler.
const std::string ORIGINE = "http://127.0.0.1:8765";

// Port 9 (discard) is closed on a desktop: connecting fails at once.
const std::string SERVEUR_CONCOURS = "http://127.0.0.1:9";

// Left out: /api/triage, /api/reponses, /api/tester-connexion and the openings, which call the
// contest server or start a browser. A path of no route is run too, for its 404.
constexpr std::array<std::string_view, 15> ROUTES_SURES = {"/",
                                                           "/triage",
                                                           "/regions",
                                                           "/api/config",
                                                           "/api/extension",
                                                           "/api/profils-chrome",
                                                           "/api/decision",
                                                           "/api/decisions",
                                                           "/api/stats",
                                                           "/api/historique",
                                                           "/api/gagne",
                                                           "/api/ouverture/etat",
                                                           "/api/est-concours",
                                                           "/api/assistant-autorise",
                                                           "/api/statut"};

bool route_sure(std::string_view chemin) {
  if (std::ranges::find(ROUTES_SURES, chemin) != ROUTES_SURES.end()) return true;
  return std::ranges::none_of(ludavia::http::table_des_routes(),
                              [&](const auto& route) { return route.chemin == chemin; });
}

constexpr std::size_t REQUETES_MAX = 4;

// The context the server would share: a data folder of its own, its settings and its database,
// with the home folder pointed inside it so that no route reads the user's Chrome profiles.
class Banc {
 public:
  Banc() {
    std::string modele = (fs::temp_directory_path() / "ludavia-fuzz-XXXXXX").string();
    if (!mkdtemp(modele.data())) echec("dossier temporaire impossible à créer");
    dossier_ = modele;
    fs::create_directories(dossier_ / "donnees");
    fs::create_directories(dossier_ / "vide");
    setenv("HOME", dossier_.c_str(), 1);
    setenv("PATH", (dossier_ / "vide").c_str(), 1);
    contexte.dossiers = {dossier_, dossier_ / "donnees"};
    contexte.dossier_extension = dossier_ / "extension";
    contexte.candidats_chrome.emplace();
    contexte.store = std::make_shared<ludavia::store::LocalStore>(contexte.dossiers.base());
    nettoyeur_ = std::make_unique<SQLite::Database>(contexte.dossiers.base().string(),
                                                    SQLite::OPEN_READWRITE);
    remettre_reglages();
  }

  ~Banc() {
    nettoyeur_.reset();
    contexte.store.reset();
    std::error_code ec;
    fs::remove_all(dossier_, ec);
  }

  void remettre_reglages() const {
    ludavia::store::enregistrer_config(
        contexte.dossiers,
        {{"serveur", {{"url", SERVEUR_CONCOURS}, {"api_key", "k"}}},
         {"options", {{"sites_exclus", {"exemple-exclu.fr"}}, {"mes_regions", {"Bretagne"}}}}});
  }

  // Every input starts from an empty database.
  void vider_base() const {
    nettoyeur_->exec("DELETE FROM suivi; DELETE FROM vus; DELETE FROM social_log;");
  }

  ludavia::http::Contexte contexte;

 private:
  fs::path dossier_;
  std::unique_ptr<SQLite::Database> nettoyeur_;
};

Banc* banc = nullptr;

// What an input changed, to be undone before the next one.
struct Traces {
  bool base = false;
  bool reglages = false;
};

// The checks every answer passes: its length header tells its body's length, a JSON answer is
// JSON, and the whole answer can be put on the wire.
void verifier_reponse(const Reponse& r) {
  if (r.statut < 100 || r.statut > 599) echec("statut " + std::to_string(r.statut));
  for (const auto& [nom, valeur] : r.entetes) {
    if (nom == "Content-Length" && valeur != std::to_string(r.corps.size()))
      echec("Content-Length " + valeur + " pour un corps de " + std::to_string(r.corps.size()));
    if (nom == "Content-Type" && valeur.starts_with("application/json")) {
      if (!ludavia::base::utf8_valide(r.corps)) echec("réponse JSON en UTF-8 invalide");
      try {
        (void)ludavia::base::lire_json(r.corps);
      } catch (const std::exception& e) {
        echec("réponse JSON illisible (" + std::string(e.what()) + ") : " + r.corps);
      }
    }
  }
  const std::string octets = ludavia::http::serialiser(r, std::chrono::system_clock::now());
  if (!octets.starts_with("HTTP/1.0 " + std::to_string(r.statut) + " "))
    echec("ligne de statut : " + octets.substr(0, octets.find('\r')));
}

// Feeds the parser as a socket read would, with everything that is left at once; `tete_seule`
// stops after the head. The client sends nothing after its bytes: once the parser can take no
// more of them, the stream ends.
beast::error_code lire(bh::request_parser<bh::string_body>& lecteur, std::string_view& octets,
                       bool tete_seule) {
  beast::error_code ec;
  while (!(tete_seule ? lecteur.is_header_done() : lecteur.is_done())) {
    std::size_t pris = 0;
    if (!octets.empty()) {
      pris = lecteur.put(asio::buffer(octets.data(), octets.size()), ec);
      octets.remove_prefix(pris);
      if (ec && ec != bh::error::need_more) return ec;
    }
    if (pris == 0) {
      if (!lecteur.got_some()) return bh::error::end_of_stream;
      lecteur.put_eof(ec);
      if (ec) return ec;
    }
  }
  return {};
}

// One connection: reads a request from the front of `octets` and serves it as the server does.
void servir(std::string_view& octets, Traces& traces) {
  bh::request_parser<bh::string_body> lecteur;
  lecteur.body_limit(ludavia::http::Limites{}.corps_max);
  lecteur.header_limit(64 * 1024);
  if (const auto ec = lire(lecteur, octets, true)) {
    verifier_reponse(ludavia::http::reponse_erreur(ec == bh::error::header_limit ? 431 : 400));
    return;
  }

  ludavia::http::Handler handler(banc->contexte, ORIGINE);
  try {
    auto reponse = handler.examiner(lecteur.get().base());
    if (!reponse) {
      const std::string_view chemin = handler.requete().chemin;
      if (!route_sure(chemin)) return;
      if (lecteur.get().method() == bh::verb::get) {
        reponse = handler.do_GET();
      } else {
        if (lire(lecteur, octets, false)) return;
        traces.base = true;
        traces.reglages = traces.reglages || chemin == "/api/config";
        reponse = handler.do_POST(lecteur.get().body());
      }
    }
    verifier_reponse(*reponse);
  } catch (const std::exception&) {
    // The server closes the connection without an answer and goes on serving.
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A contest server answering on the closed port would make the status report wait for it.
  asio::io_context io;
  asio::ip::tcp::socket essai(io);
  beast::error_code ec;
  essai.connect({asio::ip::make_address("127.0.0.1"), 9}, ec);
  if (!ec) {
    std::fprintf(stderr, "Le port 9 de cette machine est ouvert : cible non lancée.\n");
    std::exit(1);
  }
  ludavia::server_client::initialiser_api_client();
  static Banc le_banc;
  banc = &le_banc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  Traces traces;
  for (std::size_t n = 0; n < REQUETES_MAX && !octets.empty(); ++n) {
    const std::size_t avant = octets.size();
    servir(octets, traces);
    if (octets.size() == avant) break;
  }
  if (traces.reglages) banc->remettre_reglages();
  if (traces.base) banc->vider_base();
  return 0;
}
