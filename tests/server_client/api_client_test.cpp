/*
 * Checks the contest-list client against real local sockets. Each test runs a ServeurConcours
 * whose handler maps the request target to a canned HTTP reply. It then calls concours_du_jour and
 * inspects either the returned array or the ErreurAPI message that erreur_de catches. The server
 * records each target it receives, so the URLs sent can be checked, redirects included. Raw
 * sockets and an openssl process create refused, stalled, slow or untrusted-TLS connections, each
 * timed against the call's time-out.
 */
#include "server_client/api_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "client_http.h"
#include "dossier_temporaire.h"
#include "processus_lance.h"
#include "serveur_concours.h"

namespace ludavia::server_client {
namespace {

using namespace std::chrono_literals;
using test::reponse_http;
using test::ServeurConcours;

// Two contests in server order, id 2 before id 1, with non-ASCII text and an emoji in the first
// and a date_fin only in the second, so order and every field can be checked.
const std::string LISTE =
    R"({"concours":[{"id":2,"titre":"Gagnez un vélo","lot":"Un vélo 🚲","principe":"","conditions":"",)"
    R"("url_finale":"","participation_url":"https://a/2"},{"id":1,"titre":"B","lot":"","principe":"",)"
    R"("conditions":"","url_finale":"","participation_url":"https://a/1","date_fin":"1/2/2027"}],"total":2})";

class Client : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so every call below finds the client
  // initialised.
  static void SetUpTestSuite() { initialiser_api_client(); }
};

// The message of the ErreurAPI that the call raises, or "" when it succeeds.
template <class F>
std::string erreur_de(F&& appel) {
  // Any exception other than ErreurAPI leaves this helper and fails the test, so each case also
  // proves the client wraps its failures in ErreurAPI.
  try {
    appel();
  } catch (const ErreurAPI& e) {
    return e.what();
  }
  return "";
}

TEST_F(Client, AdresseDeLaRequete) {
  // Every request gets an empty JSON object; with no concours key the result is an empty array,
  // which leaves the request target as the only thing under test.
  ServeurConcours serveur([](const std::string&) { return reponse_http(200, "OK", "{}"); });
  struct Cas {
    std::string suffixe_base, cle;
    std::int64_t jours;
    const char* cible;
  };
  const Cas cas[] = {
      {"", "", 3, "/app/concours?depuis_jours=3&limite=1000&cle="},
      {"/", "", 3, "/app/concours?depuis_jours=3&limite=1000&cle="},
      {"//", "", 3, "/app/concours?depuis_jours=3&limite=1000&cle="},
      {"", "a b+c&dé/f", 3, "/app/concours?depuis_jours=3&limite=1000&cle=a%20b%2Bc%26d%C3%A9/f"},
      {"", "AZaz09-._~", 7, "/app/concours?depuis_jours=7&limite=1000&cle=AZaz09-._~"},
      {"", "=?#%", 1, "/app/concours?depuis_jours=1&limite=1000&cle=%3D%3F%23%25"},
  };
  // Trailing slashes on the base are dropped, and the key is percent-encoded: letters, digits,
  // -._~ and / stay, a space becomes %20, + becomes %2B, & becomes %26 and é becomes its two UTF-8
  // bytes %C3%A9.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.suffixe_base + " " + c.cle);
    EXPECT_EQ(concours_du_jour(serveur.base() + c.suffixe_base, c.cle, c.jours), Document::array());
    EXPECT_EQ(serveur.cibles().back(), c.cible);
  }
  EXPECT_EQ(adresse_concours("https://concours.fr/api//", "k", 3, 1000),
            "https://concours.fr/api/app/concours?depuis_jours=3&limite=1000&cle=k");
}

TEST_F(Client, ListeDansLOrdreDuServeurEtRedirectionSuivie) {
  ServeurConcours serveur([&](const std::string& cible) {
    // The first request gets a relative 302 to /liste, and only the redirected request returns the
    // list, so a non-empty result proves the redirect was followed.
    if (cible.starts_with("/app/")) return reponse_http(302, "Found", "", {"Location: /liste"});
    return reponse_http(200, "OK", LISTE, {"Content-Type: application/json; charset=utf-8"});
  });
  const auto liste = concours_du_jour(serveur.base(), "cle");
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]["lot"], "Un vélo 🚲");
  EXPECT_EQ(liste[1]["participation_url"], "https://a/1");
  EXPECT_EQ(liste, Document::parse(LISTE)["concours"]);
  EXPECT_EQ(serveur.cibles().back(), "/liste");
}

TEST_F(Client, ChaqueEchecDonneSonMessage) {
  const std::string INVALIDE = "Réponse serveur invalide : ";
  struct Cas {
    const char* nom;
    test::Reponse reponse;
    std::string debut;  // the message's beginning, or the whole message when `exact`
    bool exact;
  };
  const Cas cas[] = {
      {"401", reponse_http(401, "Unauthorized", "{}"),
       "Clé API refusée par le serveur : vérifiez votre clé dans les réglages.", true},
      {"403", reponse_http(403, "Forbidden", "{}"),
       "Accès à la liste des concours refusé par le serveur.", true},
      {"404", reponse_http(404, "Pas Trouvé", "{}"), "Serveur : 404 Pas Trouvé", true},
      {"500", reponse_http(500, "Internal Server Error", "{}"),
       "Serveur : 500 Internal Server Error", true},
      {"301 sans Location", reponse_http(301, "Moved Permanently", ""),
       "Serveur : 301 Moved Permanently", true},
      {"tableau", reponse_http(200, "OK", "[1,2]"), INVALIDE + "le JSON reçu n'est pas un objet",
       true},
      {"pas du JSON", reponse_http(200, "OK", "<html>"), INVALIDE + "le contenu n'est pas du JSON",
       true},
      {"pas UTF-8", reponse_http(200, "OK", "{\"concours\":[{\"titre\":\"\xe9t\xe9\"}]}"),
       INVALIDE + "le contenu n'est pas du texte UTF-8", true},
      {"concours pas une liste", reponse_http(200, "OK", R"({"concours":{"id":1}})"),
       INVALIDE + "« concours » n'est pas une liste", true},
      {"concours pas des objets", reponse_http(200, "OK", R"({"concours":[{"id":1},2]})"), INVALIDE,
       false},
      {"corps tronqué", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"conc"}, INVALIDE, false},
      {"pas du HTTP", {"BONJOUR\r\n\r\n"}, INVALIDE, false},
      {"fermé sans rien", {""}, INVALIDE, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ServeurConcours serveur([&](const std::string&) { return c.reponse; });
    const auto message = erreur_de([&] { concours_du_jour(serveur.base(), "k"); });
    // Exact cases pin the whole message; the others only need the invalid-reply prefix followed by
    // some further detail.
    if (c.exact) {
      EXPECT_EQ(message, c.debut);
    } else {
      EXPECT_TRUE(message.starts_with(c.debut) && message.size() > c.debut.size()) << message;
    }
  }
  // An object without a concours key is not an error and yields an empty array; the temporary
  // server lives until the end of this full expression, so it still answers the call.
  EXPECT_EQ(concours_du_jour(ServeurConcours([](const std::string&) {
                               return reponse_http(200, "OK", R"({"total":0})");
                             }).base()),
            Document::array());
}

TEST_F(Client, AdresseDeBaseInutilisable) {
  for (const char* base :
       {"", "concours.exemple.fr", "concours.exemple.fr/app", "ftp://concours.fr", "http://"}) {
    SCOPED_TRACE(base);
    // The fault is named as one of the settings, not of the server.
    const auto message = erreur_de([&] { concours_du_jour(base, "k"); });
    EXPECT_TRUE(message.starts_with("Adresse du serveur invalide : ")) << message;
  }
}

// A free port that nothing listens on.
std::uint16_t port_ferme() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t t = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &t);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST_F(Client, ServeurInjoignable) {
  const auto message =
      erreur_de([&] { concours_du_jour("http://127.0.0.1:" + std::to_string(port_ferme()), "k"); });
  EXPECT_TRUE(message.starts_with("Serveur injoignable (")) << message;
  EXPECT_TRUE(message.ends_with(") — vérifiez l'URL et votre connexion.")) << message;
}

// A listener whose queue is full drops new connection attempts: connecting never ends.
TEST_F(Client, ConnexionTropLongue) {
  const int ecoute = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t t = sizeof a;
  ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // A backlog of 0 plus four non-blocking connects fills the accept queue, and nothing ever calls
  // accept, so only the client's own time-out can end its handshake.
  ASSERT_EQ(::listen(ecoute, 0), 0);
  ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &t);
  std::vector<int> remplissage;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    remplissage.push_back(fd);
  }
  std::this_thread::sleep_for(200ms);
  const auto debut = std::chrono::steady_clock::now();
  const auto message = erreur_de([&] {
    concours_du_jour("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "k", 3, 1000, 700ms);
  });
  const auto duree = std::chrono::steady_clock::now() - debut;
  EXPECT_TRUE(message.starts_with("Serveur injoignable (")) << message;
  // At least 600 ms shows the wait was not cut short, and under 5 s shows the 700 ms argument, not
  // a longer system time-out, ended it.
  EXPECT_GE(duree, 600ms);
  EXPECT_LT(duree, 5s);
  for (int fd : remplissage) ::close(fd);
  ::close(ecoute);
}

TEST_F(Client, ServeurMuetApresLaRequete) {
  ServeurConcours serveur([](const std::string&) { return test::Reponse{"", true}; });
  const auto debut = std::chrono::steady_clock::now();
  // The canned reply holds no bytes, so the client's wait for the response lasts until its 700 ms
  // time-out.
  const auto message = erreur_de([&] { concours_du_jour(serveur.base(), "k", 3, 1000, 700ms); });
  const auto duree = std::chrono::steady_clock::now() - debut;
  // The time-out is said in whole seconds, rounded up.
  EXPECT_EQ(message, "Le serveur de concours ne répond pas (1 s sans données).");
  EXPECT_GE(duree, 600ms);
  EXPECT_LT(duree, 5s);
}

// A body that keeps coming, each wait shorter than the time-out, is not cut off.
TEST_F(Client, LeDelaiPorteSurChaqueAttente) {
  const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t t = sizeof a;
  ::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(ecoute, 4);
  ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &t);
  // This hand-written server reads the request, sends the headers at once, then drips the body;
  // each 60 ms gap stays under the 400 ms time-out while the whole body takes far longer.
  std::jthread lent([&] {
    const int fd = ::accept(ecoute, nullptr, nullptr);
    char tampon[2048];
    (void)::recv(fd, tampon, sizeof tampon, 0);
    // The trailing spaces lengthen the body without changing the JSON, which still parses to an
    // empty concours list.
    const std::string corps = R"({"concours":[]}    )";
    const std::string tete =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corps.size()) + "\r\n\r\n";
    (void)::send(fd, tete.data(), tete.size(), MSG_NOSIGNAL);
    for (char c : corps) {  // one byte every 60 ms: 1.2 s in all, never 400 ms of silence
      std::this_thread::sleep_for(60ms);
      (void)::send(fd, &c, 1, MSG_NOSIGNAL);
    }
    ::close(fd);
  });
  // Success here means the time-out is counted from the last data received, not from the start of
  // the request.
  EXPECT_EQ(concours_du_jour("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "k", 3, 1000,
                             400ms),
            Document::array());
  lent.join();
  ::close(ecoute);
}

TEST_F(Client, CertificatNonReconnu) {
  test::DossierTemporaire tmp;
  const std::string cle = (tmp / "cle.pem").string(), cert = (tmp / "cert.pem").string();
  const std::string generer = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + cle +
                              " -out " + cert + " -subj /CN=127.0.0.1 -days 2 2>/dev/null";
  ASSERT_EQ(std::system(generer.c_str()), 0);
  const auto port = port_ferme();
  // openssl s_server answers TLS with that certificate on a port found free by port_ferme; its
  // output goes to s_server.txt in the temporary folder.
  test::Processus tls("/usr/bin/openssl", {}, tmp / "s_server.txt",
                      {"s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert,
                       "-key", cle, "-www", "-quiet"});
  ASSERT_TRUE(test::attendre_port(port, 10s));
  const auto message =
      erreur_de([&] { concours_du_jour("https://127.0.0.1:" + std::to_string(port), "k"); });
  // The rejected certificate is reported as an unreachable server, not as an invalid reply.
  EXPECT_TRUE(message.starts_with("Serveur injoignable (")) << message;
}

TEST_F(Client, AppelsSimultanes) {
  ServeurConcours serveur([](const std::string& cible) {
    // Reads depuis_jours back from the target: in /app/concours?depuis_jours=3&limite=1000&cle=k,
    // the first = and the first & bracket 3, which becomes the id in the reply.
    const auto jours = cible.substr(cible.find('=') + 1, cible.find('&') - cible.find('=') - 1);
    return reponse_http(200, "OK", R"({"concours":[{"id":)" + jours + "}]}");
  });
  std::vector<std::thread> fils;
  std::atomic<int> justes{0};
  for (int i = 1; i <= 8; ++i)
    fils.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k)
        if (concours_du_jour(serveur.base(), "k", i)[0]["id"] == i) ++justes;
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(justes, 40);
}

}  // namespace
}  // namespace ludavia::server_client
