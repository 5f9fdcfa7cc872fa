/*
 * Tests demarrer_processus, which starts a program from an argument vector. It checks that the
 * arguments reach the child byte for byte with no shell in between, that the child is detached and
 * not waited for, that it inherits none of the test's open descriptors, and that false comes back
 * when the program cannot be started. Helper scripts from faux_chrome.h record the command line
 * they received so that the tests can compare it with what they passed.
 */
#include "browser/processus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dossier_temporaire.h"
#include "faux_chrome.h"

namespace ludavia::browser {
namespace {

namespace fs = std::filesystem;

TEST(DemarrerProcessus, ChaqueArgumentArriveTelQuelSansShell) {
  test::DossierTemporaire tmp;
  const auto exe = tmp / "programme";
  const auto trace = tmp / "trace.txt";
  test::ecrire_script_traceur(exe, trace);
  test::DossierCourant ici{tmp.chemin()};

  const std::vector<std::string> arguments = {
      exe.string(),     "deux mots", "$(touch pirate)", "`touch pirate`",
      "; touch pirate", "*",         "'\"\\",           "--profile-directory=Profil d'Amélie"};
  EXPECT_TRUE(demarrer_processus(arguments));
  // Waits until the traced script has written one launch record, because the child runs on its own
  // after the start returns.
  const auto lancements = test::attendre_lancements(trace, 1);
  ASSERT_EQ(lancements.size(), 1u);
  EXPECT_EQ(lancements[0].commande, arguments);
  EXPECT_FALSE(fs::exists(tmp / "pirate"));
}

TEST(DemarrerProcessus, LEnfantVitASaPropreVieSansNosDescripteurs) {
  test::DossierTemporaire tmp;
  const auto exe = tmp / "programme";
  const auto fiche = tmp / "fiche.txt";
  // The script tells its parent, its session and the files it holds open, then lingers.
  test::ecrire(exe,
               "#!/bin/sh\n"
               "{ cat /proc/$$/stat; echo; for f in /proc/$$/fd/*; do readlink \"$f\"; done; }"
               " > '" +
                   fiche.string() +
                   ".tmp'\n"
                   "mv '" +
                   fiche.string() + ".tmp' '" + fiche.string() +
                   "'\n"
                   "sleep 2\n");
  fs::permissions(exe, fs::perms::owner_all);

  // A descriptor of ours that a careless start would hand down.
  const auto temoin = tmp / "temoin";
  // The descriptor is opened without O_CLOEXEC, so only demarrer_processus's own handling can keep
  // it out of the child.
  const int fd = ::open(temoin.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);

  bool ok = false;
  const double d = test::duree([&] { ok = demarrer_processus({exe.string()}); });
  ::close(fd);
  EXPECT_TRUE(ok);
  // The script sleeps 2 s, so a start that waited for the child would take at least that long.
  EXPECT_LT(d, 1.0);  // the child lingers 2 s: it is not waited for

  // Polls for up to 500 × 20 ms = 10 s.
  for (int i = 0; i < 500 && !fs::exists(fiche); ++i) usleep(20'000);
  std::istringstream lignes(test::lire(fiche));
  std::string stat;
  std::getline(lignes, stat);
  ASSERT_NE(stat.rfind(')'), std::string::npos) << stat;
  // The command name in /proc/<pid>/stat is in parentheses and may contain spaces, so parsing
  // starts after the last ')'. The +2 skips ") ", and the next four fields are state, parent,
  // process group and session.
  std::istringstream champs(stat.substr(stat.rfind(')') + 2));
  std::string etat;
  pid_t parent = 0, groupe = 0, session = 0;
  champs >> etat >> parent >> groupe >> session;
  // stoi reads the leading pid and stops at the first space.
  const pid_t pid = std::stoi(stat);

  EXPECT_NE(parent, getpid());
  EXPECT_NE(session, getsid(0));
  EXPECT_EQ(::kill(pid, 0), 0) << "still running after the start returned";
  // Each readlink line names one descriptor the child holds, and none may be the test's witness
  // file.
  for (std::string ouvert; std::getline(lignes, ouvert);) EXPECT_NE(ouvert, temoin.string());
  ::kill(pid, SIGTERM);
}

// A plain name such as "true" is searched for in PATH; a missing, non-executable or folder path,
// an unknown name and an empty vector all yield false.
TEST(DemarrerProcessus, UnProgrammeQuiNePeutDemarrerDonneFaux) {
  test::DossierTemporaire tmp;
  test::ecrire(tmp / "non-executable", "#!/bin/sh\n");
  fs::permissions(tmp / "non-executable", fs::perms::owner_read);
  struct Cas {
    const char* nom;
    std::vector<std::string> arguments;
    bool attendu;
  };
  const std::vector<Cas> cas = {
      {"absent", {(tmp / "absent").string()}, false},
      {"non exécutable", {(tmp / "non-executable").string()}, false},
      {"dossier", {tmp.chemin().string()}, false},
      {"nom inconnu du PATH", {"ludavia-programme-qui-n-existe-pas"}, false},
      {"liste vide", {}, false},
      {"nom trouvé dans le PATH", {"true"}, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(demarrer_processus(c.arguments), c.attendu);
  }
}

}  // namespace
}  // namespace ludavia::browser
