#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "client_http.h"
#include "ludavia/version.h"
#include "programme.h"
#include "store/config.h"

namespace ludavia::test {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path EXE = LUDAVIA_EXE_PAQUET;

std::string exemple_livre() { return lire(EXE.parent_path() / "config.example.json"); }

// What the default browser was asked to open. Once it was, Ctrl+C ends the program quietly.
// The fake browser's shell creates its trace before it writes the line: wait for a whole line.
std::string attendre_navigateur(const Programme& p) {
  const auto complete = [&] {
    return std::filesystem::exists(p.trace_navigateur) && lire(p.trace_navigateur).ends_with('\n');
  };
  for (int i = 0; i < 200 && !complete(); ++i) std::this_thread::sleep_for(50ms);
  return std::filesystem::exists(p.trace_navigateur) ? lire(p.trace_navigateur) : std::string();
}

// Without a display, the program says where it serves and how to stop it, loads nothing of its
// window, opens its address in the default browser, serves there, and ends quietly on Ctrl+C,
// freeing the port. At first start it seeds config.json from the example shipped beside it.
TEST(Demarrage, SansFenetreNavigateurParDefautPuisCtrlC) {
  ASSERT_TRUE(port_libre(PORT_PROGRAMME));
  Programme p;
  auto proc = p.lancer(EXE);
  ASSERT_TRUE(attendre_port(PORT_PROGRAMME, 20s)) << lire(p.erreurs);

  EXPECT_EQ(attendre_navigateur(p), "http://127.0.0.1:8765\n");
  // With no display to show a window on, neither the window module nor WebKit is loaded.
  const std::string chargees = lire("/proc/" + std::to_string(proc->pid()) + "/maps");
  EXPECT_EQ(chargees.find("libludavia_fenetre"), std::string::npos);
  EXPECT_EQ(chargees.find("libwebkit2gtk"), std::string::npos);
  EXPECT_EQ(lire(p.sortie),
            "Ludavia est ouvert à l'adresse http://127.0.0.1:8765 dans votre navigateur. "
            "Appuyez sur Ctrl+C pour l'arrêter.\n");

  EXPECT_EQ(lire(p.donnees / "config.json"), exemple_livre());
  EXPECT_TRUE(std::filesystem::is_regular_file(p.donnees / "suivi_local.db"));
  const auto cfg = envoyer(PORT_PROGRAMME, "GET", "/api/config");
  EXPECT_EQ(Document::parse(cfg.corps), Document::parse(exemple_livre()));
  EXPECT_NE(envoyer(PORT_PROGRAMME, "GET", "/").corps.find("v" + std::string(VERSION)),
            std::string::npos);

  proc->signal(SIGINT);
  EXPECT_EQ(proc->attendre(5s), 0);
  EXPECT_TRUE(port_libre(PORT_PROGRAMME));
  EXPECT_EQ(lire(p.erreurs), "") << "nothing of its own on the console";
}

// The executable alone in its folder: no example to seed from, and no window module, so even
// with a display it falls back to the default browser.
TEST(Demarrage, SeulDansSonDossierDocumentIntegreEtNavigateurParDefaut) {
  Programme p;
  const auto seul = p.tmp / "programme" / "ludavia";
  std::filesystem::create_directories(seul.parent_path());
  std::filesystem::copy_file(EXE, seul);
  auto proc = p.lancer(seul, ":0");
  ASSERT_TRUE(attendre_port(PORT_PROGRAMME, 20s)) << lire(p.erreurs);
  EXPECT_EQ(envoyer(PORT_PROGRAMME, "GET", "/api/config").corps,
            R"({"serveur":{"url":"","api_key":""},"options":{}})");
  EXPECT_FALSE(std::filesystem::exists(p.donnees / "config.json"));
  EXPECT_EQ(attendre_navigateur(p), "http://127.0.0.1:8765\n");
  proc->signal(SIGINT);
  EXPECT_EQ(proc->attendre(5s), 0);
}

TEST(Demarrage, UneConfigExistanteNEstJamaisTouchee) {
  Programme p;
  std::filesystem::create_directories(p.donnees);
  const std::string mienne = R"({"serveur":{"url":"https://a.fr"},"options":{"taille_lot":2}})";
  ecrire(p.donnees / "config.json", mienne);
  auto proc = p.lancer(EXE);
  ASSERT_TRUE(attendre_port(PORT_PROGRAMME, 20s)) << lire(p.erreurs);
  EXPECT_EQ(envoyer(PORT_PROGRAMME, "GET", "/api/config").corps, mienne);
  EXPECT_NE(attendre_navigateur(p), "");
  proc->signal(SIGINT);
  EXPECT_EQ(proc->attendre(5s), 0);
  EXPECT_EQ(lire(p.donnees / "config.json"), mienne);
}

// Where an installed program keeps its files, as the user's environment says. The program and
// its example are copied to a folder of the test's, which is also where the data go when their
// own folder cannot be made.
TEST(Demarrage, DossierDeDonneesSelonLEnvironnement) {
  struct Cas {
    const char* nom;
    std::optional<std::string> local;    // LOCALAPPDATA, relative to the temp folder
    std::optional<std::string> roaming;  // APPDATA
    bool local_bloque;                   // a plain file named Ludavia in LOCALAPPDATA
    const char* attendu;                 // the data folder, relative to the temp folder
  };
  const Cas cas[] = {
      {"LOCALAPPDATA vide, APPDATA", "", "roaming", false, "roaming/Ludavia"},
      {"ni l'un ni l'autre", std::nullopt, std::nullopt, false, "maison/Ludavia"},
      {"dossier impossible", "local", "roaming", true, "programme"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Programme p;
    const auto dossier = p.tmp / "programme";
    std::filesystem::create_directories(dossier);
    std::filesystem::copy_file(EXE, dossier / "ludavia");
    std::filesystem::copy_file(EXE.parent_path() / "config.example.json",
                               dossier / "config.example.json");
    if (c.local_bloque) {
      std::filesystem::create_directories(p.tmp / "local");
      ecrire(p.tmp / "local" / "Ludavia", "un fichier");
    }
    auto chemin = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
      if (!v) return std::nullopt;
      return v->empty() ? "" : (p.tmp / *v).string();
    };
    auto proc = p.lancer(dossier / "ludavia", std::nullopt,
                         {{"LOCALAPPDATA", chemin(c.local)},
                          {"APPDATA", chemin(c.roaming)},
                          {"HOME", (p.tmp / "maison").string()}});
    ASSERT_TRUE(attendre_port(PORT_PROGRAMME, 20s)) << lire(p.erreurs);
    const auto donnees = p.tmp / c.attendu;
    EXPECT_EQ(lire(donnees / "config.json"), exemple_livre());
    EXPECT_TRUE(std::filesystem::is_regular_file(donnees / "suivi_local.db"));
    EXPECT_EQ(envoyer(PORT_PROGRAMME, "GET", "/api/config").corps,
              Document::parse(exemple_livre()).dump());
    EXPECT_NE(attendre_navigateur(p), "");
    proc->signal(SIGINT);
    EXPECT_EQ(proc->attendre(5s), 0);
  }
}

// A start that cannot go on stops with one French line and a non-zero status, before any
// browser or file. Port 8765 is taken in both cases: with an unreadable database too, the line
// is the database's, since the database is opened before the port is bound.
// A second start while the program runs: it says so, asks the running program to show itself
// (without a window, its page opens again in the default browser) and ends.
TEST(Demarrage, UnSecondDemarrageMontreLePremier) {
  ASSERT_TRUE(port_libre(PORT_PROGRAMME));
  Programme premier;
  auto proc = premier.lancer(EXE);
  ASSERT_TRUE(attendre_port(PORT_PROGRAMME, 20s)) << lire(premier.erreurs);
  ASSERT_EQ(attendre_navigateur(premier), "http://127.0.0.1:8765\n");

  Programme second;
  auto proc2 = second.lancer(EXE);
  const auto statut = proc2->attendre(20s);
  ASSERT_TRUE(statut.has_value()) << "the second start must stop";
  EXPECT_NE(*statut, 0);
  EXPECT_EQ(lire(second.erreurs),
            "Ludavia ne peut pas démarrer : le port 8765 de 127.0.0.1 est déjà utilisé (Ludavia "
            "est peut-être déjà ouvert).\nLudavia était déjà ouvert : il vient de passer au "
            "premier plan.\n");
  EXPECT_FALSE(std::filesystem::exists(second.trace_navigateur));
  for (int i = 0; i < 100 && lire(premier.trace_navigateur).size() < 44; ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(lire(premier.trace_navigateur), "http://127.0.0.1:8765\nhttp://127.0.0.1:8765\n");

  proc->signal(SIGINT);
  EXPECT_EQ(proc->attendre(5s), 0);
}

TEST(Demarrage, ArretAuDemarrageUneLigneEnFrancais) {
  struct Cas {
    const char* nom;
    bool base_illisible;
    const char* debut;
  };
  const Cas cas[] = {
      {"port occupé", false,
       "Ludavia ne peut pas démarrer : le port 8765 de 127.0.0.1 est déjà utilisé"},
      {"base illisible", true,
       "Ludavia ne peut pas démarrer : impossible d'ouvrir ou de mettre à jour la base de suivi"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const int occupant = ::socket(AF_INET, SOCK_STREAM, 0);
    const int oui = 1;  // connections of earlier tests may linger in TIME_WAIT
    ::setsockopt(occupant, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(PORT_PROGRAMME);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(occupant, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(occupant, 1), 0);

    Programme p;
    if (c.base_illisible) {
      std::filesystem::create_directories(p.donnees);
      ecrire(p.donnees / "suivi_local.db", std::string(4096, 'x'));
    }
    auto proc = p.lancer(EXE);
    const auto statut = proc->attendre(20s);
    ::close(occupant);
    ASSERT_TRUE(statut.has_value()) << "the program must stop";
    EXPECT_NE(*statut, 0);
    const std::string erreurs = lire(p.erreurs);
    EXPECT_EQ(std::count(erreurs.begin(), erreurs.end(), '\n'), 1) << erreurs;
    EXPECT_TRUE(erreurs.starts_with(c.debut)) << erreurs;
    EXPECT_FALSE(std::filesystem::exists(p.trace_navigateur)) << "no window, no browser";
    if (c.base_illisible) {
      EXPECT_FALSE(std::filesystem::exists(p.donnees / "config.json"));
    }
  }
}

}  // namespace
}  // namespace ludavia::test
