#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <climits>

#include "browser/processus.h"

namespace ludavia::browser {

namespace {

// Closes every descriptor from `premier` on except `garde`, so the browser inherits none of
// ours (above all the listening socket, which would keep the port taken after we end).
void fermer_descripteurs(int premier, int garde) {
#if defined(__linux__)
  if (garde > premier) syscall(SYS_close_range, premier, garde - 1, 0);
  if (syscall(SYS_close_range, garde + 1, INT_MAX, 0) == 0) return;
#endif
  const long max = sysconf(_SC_OPEN_MAX);
  for (int fd = premier; fd < (max > 0 ? max : 1024); ++fd)
    if (fd != garde) close(fd);
}

}  // namespace

bool demarrer_processus(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // Everything the children need is prepared before fork: after it, only plain system calls.
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int tube[2];
  if (pipe2(tube, O_CLOEXEC) != 0) return false;

  const pid_t enfant = fork();
  if (enfant < 0) {
    close(tube[0]);
    close(tube[1]);
    return false;
  }
  if (enfant == 0) {
    // Double fork: the browser is adopted by init, in a session of its own.
    setsid();
    const pid_t petit_enfant = fork();
    if (petit_enfant != 0) _exit(petit_enfant < 0 ? 1 : 0);
    close(tube[0]);
    fermer_descripteurs(3, tube[1]);
    execvp(argv[0], argv.data());
    const int erreur = errno;
    (void)!write(tube[1], &erreur, sizeof erreur);
    _exit(127);
  }

  close(tube[1]);
  int statut = 0;
  while (waitpid(enfant, &statut, 0) < 0 && errno == EINTR) {
  }
  int erreur = 0;
  ssize_t lus;
  while ((lus = read(tube[0], &erreur, sizeof erreur)) < 0 && errno == EINTR) {
  }
  close(tube[0]);
  const bool enfant_ok = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  return enfant_ok && lus == 0;
}

}  // namespace ludavia::browser
