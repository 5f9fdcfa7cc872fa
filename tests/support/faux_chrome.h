#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dossier_temporaire.h"

// What the browser tests stand on: a fake Chrome that is a real executable script, and
// environment variables changed for the length of a test.
namespace ludavia::test {

// One start of a recording script: when it started, by its own clock, and its command line,
// the program first.
struct Lancement {
  double instant = 0;
  std::vector<std::string> commande;
};

// Writes an executable shell script at `exe` that appends one line per start to `trace`: the
// time, then "$0" and each argument, separated by tabs. `suite` runs after that line is written.
inline void ecrire_script_traceur(const std::filesystem::path& exe,
                                  const std::filesystem::path& trace,
                                  const std::string& suite = "") {
  ecrire(exe,
         "#!/bin/sh\n"
         "ligne=$(date +%s.%N)\n"
         "for a in \"$0\" \"$@\"; do ligne=\"$ligne\t$a\"; done\n"
         "printf '%s\\n' \"$ligne\" >> '" +
             trace.string() + "'\n" + suite);
  ::chmod(exe.c_str(), 0755);
}

// The complete lines of a trace, read as starts.
inline std::vector<Lancement> lire_lancements(const std::filesystem::path& trace) {
  std::vector<Lancement> lancements;
  std::istringstream lignes(lire(trace));
  std::string ligne;
  while (std::getline(lignes, ligne)) {
    if (lignes.eof()) break;  // a line still being written
    Lancement l;
    std::istringstream champs(ligne);
    std::string champ;
    std::getline(champs, champ, '\t');
    l.instant = std::stod(champ);
    while (std::getline(champs, champ, '\t')) l.commande.push_back(champ);
    lancements.push_back(std::move(l));
  }
  return lancements;
}

// The started programs run on their own: waits until `n` of them have written their line, then a
// little longer so that a start too many would show too.
inline std::vector<Lancement> attendre_lancements(const std::filesystem::path& trace,
                                                  std::size_t n) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lire_lancements(trace).size() < n && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(n == 0 ? 400 : 150));
  return lire_lancements(trace);
}

// A fake Chrome in a folder of its own.
struct FauxChrome {
  DossierTemporaire tmp;
  std::filesystem::path exe = tmp / "chrome";
  std::filesystem::path trace = tmp / "lancements.txt";

  FauxChrome() { ecrire_script_traceur(exe, trace); }
  std::vector<Lancement> attendre(std::size_t n) const { return attendre_lancements(trace, n); }
};

// Sets (or, with no value, removes) an environment variable until the end of the scope.
class VariableEnv {
 public:
  VariableEnv(const char* nom, const std::optional<std::string>& valeur) : nom_(nom) {
    if (const char* avant = std::getenv(nom)) avant_ = avant;
    if (valeur)
      ::setenv(nom, valeur->c_str(), 1);
    else
      ::unsetenv(nom);
  }
  ~VariableEnv() {
    if (avant_)
      ::setenv(nom_, avant_->c_str(), 1);
    else
      ::unsetenv(nom_);
  }
  VariableEnv(const VariableEnv&) = delete;
  VariableEnv& operator=(const VariableEnv&) = delete;

 private:
  const char* nom_;
  std::optional<std::string> avant_;
};

// Moves to another working folder until the end of the scope.
class DossierCourant {
 public:
  explicit DossierCourant(const std::filesystem::path& dossier)
      : avant_(std::filesystem::current_path()) {
    std::filesystem::current_path(dossier);
  }
  ~DossierCourant() { std::filesystem::current_path(avant_); }
  DossierCourant(const DossierCourant&) = delete;
  DossierCourant& operator=(const DossierCourant&) = delete;

 private:
  std::filesystem::path avant_;
};

// Seconds that `f` takes.
template <class F>
double duree(F&& f) {
  const auto debut = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

}  // namespace ludavia::test
