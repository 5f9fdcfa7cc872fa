#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ludavia::test {

// The program under test, started as a real process with an environment of the test's choosing.
class Processus {
 public:
  // `env`: variables to set (an empty optional removes the variable). Standard error goes to
  // `journal_erreurs`, and standard output to `journal_sortie` when one is given.
  Processus(const std::filesystem::path& exe,
            const std::map<std::string, std::optional<std::string>>& env,
            const std::filesystem::path& journal_erreurs,
            const std::vector<std::string>& arguments = {},
            const std::filesystem::path& journal_sortie = {});
  ~Processus();
  Processus(const Processus&) = delete;
  Processus& operator=(const Processus&) = delete;

  void signal(int numero) const;
  pid_t pid() const { return pid_; }
  // The exit status once the process has ended (128 + signal when killed by one), or an empty
  // optional when it is still running after `delai`.
  std::optional<int> attendre(std::chrono::milliseconds delai);

 private:
  pid_t pid_ = -1;
  bool fini_ = false;
};

}  // namespace ludavia::test
