#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "dossier_temporaire.h"
#include "store/local_store.h"

namespace ludavia::store {
namespace {

// A process killed in the middle of a long series of writes leaves a sound file that holds
// every write it had committed.
TEST(Durabilite, UnArretBrutalGardeChaqueEcritureValidee) {
  test::DossierTemporaire tmp;
  const auto chemin = tmp / "suivi_local.db";
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);

  const pid_t enfant = fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    close(tube[0]);
    LocalStore s(chemin);
    for (int i = 0;; ++i) {
      s.enregistrer_decision(i, "https://d/" + std::to_string(i), "Titre", "Lot",
                             i % 2 ? "manuel" : "aucune");
      if (i % 7 == 0)
        s.marquer_ouvert(
            Document::array({{{"id", i}, {"participation_url", "https://d/" + std::to_string(i)}}}),
            "Default");
      // Reported only once committed.
      if (write(tube[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(tube[1]);
  int dernier = -1, valeur = 0;
  pollfd p{tube[0], POLLIN, 0};
  while (dernier < 300 && poll(&p, 1, 20000) > 0 &&
         read(tube[0], &valeur, sizeof valeur) == sizeof valeur)
    dernier = valeur;
  // Somewhere in the middle of later writes, commits included.
  std::this_thread::sleep_for(std::chrono::microseconds(std::random_device{}() % 20000));
  kill(enfant, SIGKILL);
  while (read(tube[0], &valeur, sizeof valeur) == sizeof valeur) dernier = valeur;
  waitpid(enfant, nullptr, 0);
  close(tube[0]);
  ASSERT_GE(dernier, 300) << "the writer did not get far enough";

  {
    // Read-write, so that SQLite can roll back a commit cut short by the kill.
    SQLite::Database db(chemin.string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
  }
  LocalStore s(chemin);
  const auto connues = s.decisions_connues();
  const auto ouverts = s.deja_ouverts();
  for (int i = 0; i <= dernier; ++i) {
    const std::string url = "https://d/" + std::to_string(i);
    ASSERT_TRUE(connues.contains(url)) << url;
    EXPECT_EQ(connues.at(url)["decision"], i % 2 ? "manuel" : "aucune");
    EXPECT_EQ(ouverts.contains(url), i % 7 == 0) << url;
  }
}

}  // namespace
}  // namespace ludavia::store
