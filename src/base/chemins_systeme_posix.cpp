/*
 * Answers where the executable and the home folder are, and reads environment variables, on POSIX
 * systems. Each call returns an empty value rather than throwing when the system cannot tell.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "base/chemins_systeme.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace ludavia::base {

std::filesystem::path dossier_executable() {
  std::error_code ec;
#ifdef __APPLE__
  uint32_t taille = 0;
  // The first call, with a size of 0, fails but writes the size needed. The second fills the
  // buffer, and the extra byte keeps a terminating NUL.
  _NSGetExecutablePath(nullptr, &taille);
  std::vector<char> tampon(taille + 1, '\0');
  if (_NSGetExecutablePath(tampon.data(), &taille) != 0) return {};
  auto exe = std::filesystem::canonical(tampon.data(), ec);
#else
  // On Linux, /proc/self/exe is a link to the running binary, and canonical resolves it.
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
#endif
  return ec ? std::filesystem::path{} : exe.parent_path();
}

std::filesystem::path dossier_maison() {
  // HOME wins when it is set and not empty. Otherwise the password database entry for the current
  // user is used.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // The buffer holds the entry's strings. If it is too small, getpwuid_r fails and the result is
  // empty.
  std::vector<char> tampon(16384);
  passwd pw{};
  passwd* resultat = nullptr;
  if (getpwuid_r(getuid(), &pw, tampon.data(), tampon.size(), &resultat) == 0 && resultat &&
      resultat->pw_dir)
    return resultat->pw_dir;
  return {};
}

std::optional<std::filesystem::path> variable_env(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (!valeur) return std::nullopt;
  return std::filesystem::path(valeur);
}

}  // namespace ludavia::base
