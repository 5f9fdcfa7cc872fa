#include "browser/chrome_orchestrator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dossier_temporaire.h"
#include "faux_chrome.h"

namespace ludavia::browser {
namespace {

namespace fs = std::filesystem;
using Commande = std::vector<std::string>;
using Urls = std::vector<std::string>;

// The pauses are measured loosely. A call lasts at least its pauses, give or take the clock's
// grain; the times the scripts record also carry each script's own start, slower on a busy machine.
constexpr double MARGE = 0.05;
constexpr double MARGE_SCRIPT = 0.4;
// A call that makes no pause at all ends well before the shortest pause, 0.8 s.
constexpr double SANS_PAUSE = 0.6;

// A fake Chrome among the candidates, a home folder of the test's own (with a space in its
// name, as Chrome's folder has on Windows), and the fake default browser first in PATH.
class Ouverture : public ::testing::Test {
 protected:
  test::DossierTemporaire tmp;
  test::FauxChrome chrome;
  fs::path maison = tmp / "maison de test";
  std::string user_data = (maison / ".config" / "google-chrome").string();
  fs::path trace_defaut = tmp / "navigateur-defaut.txt";
  test::VariableEnv home{"HOME", maison.string()};
  test::VariableEnv path{"PATH", std::string(FAUX_NAVIGATEUR) + ":/usr/bin:/bin"};
  test::VariableEnv trace{"LUDAVIA_TRACE_NAVIGATEUR", trace_defaut.string()};

  // Chrome is found after a candidate that does not exist.
  std::vector<std::string> candidats{(tmp / "absent" / "chrome").string(), chrome.exe.string()};
  std::vector<std::string> sans_chrome{(tmp / "absent" / "chrome").string()};

  std::string exe() const { return chrome.exe.string(); }

  // The addresses the default browser was given, in the order its lines were written.
  std::vector<std::string> urls_defaut(std::size_t n) const {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto lignes = [&] {
      std::vector<std::string> l;
      std::istringstream flux(test::lire(trace_defaut));
      for (std::string ligne; std::getline(flux, ligne);) l.push_back(ligne);
      return l;
    };
    while (lignes().size() < n && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return lignes();
  }
};

std::vector<Commande> commandes(const std::vector<test::Lancement>& lancements) {
  std::vector<Commande> c;
  for (const auto& l : lancements) c.push_back(l.commande);
  return c;
}

std::vector<std::string> trie(std::vector<std::string> v) {
  std::ranges::sort(v);
  return v;
}

TEST_F(Ouverture, UneUrlUnProcessusDansUneNouvelleFenetreSansPause) {
  bool ok = false;
  const double d =
      test::duree([&] { ok = ouvrir_urls({"https://exemple.fr/jeu"}, "chrome", "", candidats); });
  EXPECT_TRUE(ok);
  EXPECT_LT(d, SANS_PAUSE);
  EXPECT_EQ(commandes(chrome.attendre(1)),
            (std::vector<Commande>{{exe(), "--new-window", "https://exemple.fr/jeu"}}));
}

TEST_F(Ouverture, TroisUrlsTroisProcessusA1s2DIntervalle) {
  const Urls urls = {"https://a.exemple.fr/1", "http://b.exemple.fr/2?x=1", "HTTPS://C.exemple.fr"};
  bool ok = false;
  const double d = test::duree([&] { ok = ouvrir_urls(urls, "chrome", "", candidats); });
  EXPECT_TRUE(ok);
  EXPECT_GE(d, 2.4 - MARGE);

  const auto lancements = chrome.attendre(3);
  EXPECT_EQ(commandes(lancements),
            (std::vector<Commande>{
                {exe(), "--new-window", urls[0]}, {exe(), urls[1]}, {exe(), urls[2]}}));
  ASSERT_EQ(lancements.size(), 3u);
  EXPECT_GE(lancements[1].instant - lancements[0].instant, 1.2 - MARGE_SCRIPT);
  EXPECT_GE(lancements[2].instant - lancements[1].instant, 1.2 - MARGE_SCRIPT);
}

TEST_F(Ouverture, UnProfilAvecEtSansDossierUserData) {
  const Urls urls = {"https://exemple.fr/1", "https://exemple.fr/2"};
  const std::string profil = "--profile-directory=Profile 1";

  // No user data folder yet: only the profile's folder name is passed.
  EXPECT_TRUE(ouvrir_urls(urls, "chrome", "Profile 1", candidats));
  EXPECT_EQ(
      commandes(chrome.attendre(2)),
      (std::vector<Commande>{{exe(), "--new-window", profil, urls[0]}, {exe(), profil, urls[1]}}));

  // With the folder, each process names it first, as one argument despite its spaces.
  fs::create_directories(user_data);
  test::FauxChrome autre;
  const std::string exe_autre = autre.exe.string();
  const std::string dossier = "--user-data-dir=" + user_data;
  EXPECT_TRUE(ouvrir_urls(urls, "chrome", "Profile 1", std::vector<std::string>{exe_autre}));
  EXPECT_EQ(commandes(autre.attendre(2)),
            (std::vector<Commande>{{exe_autre, "--new-window", dossier, profil, urls[0]},
                                   {exe_autre, dossier, profil, urls[1]}}));
}

TEST_F(Ouverture, SeulesLesAdressesWebSontLancees) {
  struct Cas {
    std::string url;
    bool lancable;
  };
  const std::vector<Cas> cas = {
      {"https://exemple.fr/jeu", true},
      {"http://exemple.fr", true},
      {"HtTpS://Exemple.FR/Jeu?a=1#b", true},
      {"https://user:mdp@exemple.fr:8443/", true},
      {"http://[::1]:8080/", true},
      {"", false},
      {"/jeu/concours.html", false},
      {"concours.html", false},
      {"exemple.fr/jeu", false},
      {"www.exemple.fr", false},
      {"//exemple.fr/jeu", false},
      {"mailto:jeu@exemple.fr", false},
      {"file:///etc/passwd", false},
      {"ftp://exemple.fr/", false},
      {"javascript:alert(1)", false},
      {"https:exemple.fr/jeu", false},
      {"https://", false},
      {"https:///chemin", false},
      {"https://user@:8443/", false},
      {"http://[pas-une-ip]/", false},
      {"--disable-web-security", false},
      {" https://exemple.fr/", false},
      {"https://exemple.fr/\n--disable-web-security", false},
      {std::string("https://exemple.fr/\0x", 21), false},
  };
  std::vector<std::string> lancees;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ouvrir_urls({c.url}, "chrome", "", candidats), c.lancable);
    if (c.lancable) lancees.push_back(c.url);
  }
  const auto lancements = chrome.attendre(lancees.size());
  std::vector<std::string> dernieres;
  for (const auto& l : lancements) {
    ASSERT_EQ(l.commande.size(), 3u);
    EXPECT_EQ(l.commande[1], "--new-window");
    dernieres.push_back(l.commande[2]);
  }
  EXPECT_EQ(trie(dernieres), trie(lancees));
}

TEST_F(Ouverture, ListeMeleeOuListeSansAdresseWeb) {
  EXPECT_FALSE(ouvrir_urls({"mailto:a@exemple.fr", "/jeu", "exemple.fr", "file:///C:/jeu.html"},
                           "chrome", "Profile 1", candidats));
  EXPECT_FALSE(ouvrir_urls({}, "chrome", "", candidats));
  EXPECT_EQ(chrome.attendre(0).size(), 0u);

  EXPECT_TRUE(ouvrir_urls({"mailto:a@exemple.fr", "https://a.exemple.fr/", "exemple.fr/jeu",
                           "../jeu", "http://b.exemple.fr/"},
                          "chrome", "", candidats));
  EXPECT_EQ(commandes(chrome.attendre(2)),
            (std::vector<Commande>{{exe(), "--new-window", "https://a.exemple.fr/"},
                                   {exe(), "http://b.exemple.fr/"}}));
}

TEST_F(Ouverture, UnProcessusQuiNeDemarrePasArreteLaListe) {
  // Longer than the system takes for one argument: the second start fails.
  const std::string trop_longue = "https://exemple.fr/" + std::string(200'000, 'x');
  bool ok = true;
  const double d = test::duree([&] {
    ok = ouvrir_urls({"https://exemple.fr/1", trop_longue, "https://exemple.fr/3"}, "chrome", "",
                     candidats);
  });
  EXPECT_FALSE(ok);
  EXPECT_GE(d, 1.2 - MARGE);
  EXPECT_LT(d, 2.4);  // no second pause: the third is never started
  EXPECT_EQ(commandes(chrome.attendre(1)),
            (std::vector<Commande>{{exe(), "--new-window", "https://exemple.fr/1"}}));

  // A Chrome that exists but cannot be run.
  fs::permissions(chrome.exe, fs::perms::owner_read);
  EXPECT_FALSE(ouvrir_urls({"https://exemple.fr/4"}, "chrome", "", candidats));
}

TEST_F(Ouverture, SansChromeLeNavigateurParDefautRecoitLesAdressesWeb) {
  const Urls urls = {"https://a.exemple.fr/", "mailto:a@exemple.fr", "http://b.exemple.fr/"};
  bool ok = false;
  const double d = test::duree([&] { ok = ouvrir_urls(urls, "chrome", "Profile 1", sans_chrome); });
  EXPECT_TRUE(ok);
  EXPECT_LT(d, SANS_PAUSE);  // no pause between them
  EXPECT_EQ(trie(urls_defaut(2)), trie({urls[0], urls[2]}));
  EXPECT_FALSE(fs::exists(chrome.trace));

  // No default browser either.
  fs::create_directories(tmp / "vide");
  test::VariableEnv sans_navigateur{"PATH", (tmp / "vide").string()};
  EXPECT_FALSE(ouvrir_urls({"https://c.exemple.fr/"}, "chrome", "", sans_chrome));
}

TEST_F(Ouverture, MultiProfilLesQuatrePremiersNomsNonVides) {
  const std::string url = "https://exemple.fr/jeu";
  bool ok = false;
  const double d = test::duree([&] {
    ok = ouvrir_multi_profil({url}, "chrome",
                             {"Default", "", "Profile 2", "Profile 3", "Profile 4", "Profile 5"},
                             candidats);
  });
  EXPECT_TRUE(ok);
  EXPECT_GE(d, 4 * 0.8 - MARGE);

  auto lancements = chrome.attendre(4);
  std::ranges::sort(lancements, {}, &test::Lancement::instant);
  std::vector<Commande> attendu;
  for (const char* p : {"Default", "Profile 2", "Profile 3", "Profile 4"})
    attendu.push_back({exe(), "--new-window", std::string("--profile-directory=") + p, url});
  EXPECT_EQ(commandes(lancements), attendu);
  for (std::size_t i = 1; i < lancements.size(); ++i)
    EXPECT_GE(lancements[i].instant - lancements[i - 1].instant, 0.8 - MARGE_SCRIPT);
}

TEST_F(Ouverture, MultiProfilSansNomUnAppelSimpleSansPause) {
  const std::vector<std::vector<std::string>> cas = {{}, {""}, {"", "", ""}};
  for (const auto& profils : cas) {
    SCOPED_TRACE(profils.size());
    test::FauxChrome chrome_du_cas;
    bool ok = false;
    const double d = test::duree([&] {
      ok = ouvrir_multi_profil({"https://exemple.fr/"}, "chrome", profils,
                               std::vector<std::string>{chrome_du_cas.exe.string()});
    });
    EXPECT_TRUE(ok);
    EXPECT_LT(d, SANS_PAUSE);
    EXPECT_EQ(commandes(chrome_du_cas.attendre(1)),
              (std::vector<Commande>{
                  {chrome_du_cas.exe.string(), "--new-window", "https://exemple.fr/"}}));
  }
}

TEST_F(Ouverture, MultiProfilSansChromeUnPassageParProfil) {
  const Urls urls = {"https://a.exemple.fr/", "https://b.exemple.fr/"};
  bool ok = false;
  const double d = test::duree([&] {
    ok = ouvrir_multi_profil(urls, "chrome", {"Default", "Profile 2"}, sans_chrome);
  });
  EXPECT_TRUE(ok);
  EXPECT_GE(d, 2 * 0.8 - MARGE);

  // Within a turn the default browser's starts may finish in any order; the turns are 0.8 s apart.
  const auto recues = urls_defaut(4);
  ASSERT_EQ(recues.size(), 4u);
  EXPECT_EQ(trie({recues[0], recues[1]}), urls);
  EXPECT_EQ(trie({recues[2], recues[3]}), urls);
}

TEST_F(Ouverture, MultiProfilUnEchecNArretePasLesProfilsSuivants) {
  // A profile name longer than the system takes for one argument: its browser cannot start.
  const std::string trop_long(200'000, 'P');
  const Urls urls = {"https://a.exemple.fr/", "https://b.exemple.fr/"};
  bool ok = false;
  const double d = test::duree([&] {
    ok = ouvrir_multi_profil(urls, "chrome", {trop_long, "Profile 2"}, candidats);
  });
  EXPECT_TRUE(ok);
  EXPECT_GE(d, 2 * 0.8 + 1.2 - MARGE);
  EXPECT_EQ(
      commandes(chrome.attendre(2)),
      (std::vector<Commande>{{exe(), "--new-window", "--profile-directory=Profile 2", urls[0]},
                             {exe(), "--profile-directory=Profile 2", urls[1]}}));

  // When no profile's turn succeeds, the call fails, after every turn's pause.
  fs::permissions(chrome.exe, fs::perms::owner_read);
  const double d_echec = test::duree([&] {
    ok = ouvrir_multi_profil(urls, "chrome", {"Default", "Profile 2"}, candidats);
  });
  EXPECT_FALSE(ok);
  EXPECT_GE(d_echec, 2 * 0.8 - MARGE);
}

}  // namespace
}  // namespace ludavia::browser
