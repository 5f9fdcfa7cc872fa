/*
 * Runs the program under test as a child process started with fork and execve: the parent's
 * environment minus every name the test lists, plus those listed with a value, and standard error
 * (and optionally output) sent to files. attendre polls waitpid every 20 ms without blocking until
 * the child ends or the delay passes, setting fini_; the destructor kills and reaps any child not
 * yet seen to end.
 */
#include "processus_lance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace ludavia::test {

Processus::Processus(const std::filesystem::path& exe,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::filesystem::path& journal_erreurs,
                     const std::vector<std::string>& arguments,
                     const std::filesystem::path& journal_sortie) {
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // A name listed with an empty optional is dropped here and not added back below, which is how
    // a variable gets removed.
    if (!env.contains(v.substr(0, v.find('=')))) variables.push_back(v);
  }
  for (const auto& [nom, valeur] : env)
    if (valeur) variables.push_back(nom + "=" + *valeur);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string chemin = exe.string();
  const std::string journal = journal_erreurs.string();
  const std::string sortie = journal_sortie.string();
  std::vector<char*> argv{const_cast<char*>(chemin.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    if (!sortie.empty()) {
      const int fd_sortie = open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd_sortie >= 0) dup2(fd_sortie, 1);
    }
    execve(chemin.c_str(), argv.data(), envp.data());
    // Reached only if execve fails, so attendre then reports 127.
    _exit(127);
  }
}

Processus::~Processus() {
  if (!fini_) {
    ::kill(pid_, SIGKILL);
    attendre(std::chrono::seconds(10));
  }
}

void Processus::signal(int numero) const { ::kill(pid_, numero); }

std::optional<int> Processus::attendre(std::chrono::milliseconds delai) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (true) {
    int statut = 0;
    if (waitpid(pid_, &statut, WNOHANG) == pid_) {
      fini_ = true;
      // A child killed by SIGKILL (9) gives 137.
      return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    }
    if (std::chrono::steady_clock::now() >= fin) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace ludavia::test
