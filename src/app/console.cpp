#include "app/console.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ludavia::console {

namespace {
std::atomic<bool> interrompu{false};
}

#ifdef _WIN32

void init() {
  // Both console streams share the console's output code page.
  SetConsoleOutputCP(CP_UTF8);
}

namespace {
BOOL WINAPI sur_controle(DWORD evenement) {
  if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) return FALSE;
  interrompu = true;
  return TRUE;
}
}  // namespace

void intercepter_interruption() { SetConsoleCtrlHandler(sur_controle, TRUE); }

void attendre_interruption() {
  while (!interrompu) std::this_thread::sleep_for(std::chrono::seconds(1));
}

#else

// A POSIX terminal takes bytes as they are: our UTF-8 reaches it unchanged, so there is no
// encoding to switch.
void init() {}

namespace {
void sur_interruption(int) { interrompu = true; }
}  // namespace

void intercepter_interruption() {
  struct sigaction action {};
  action.sa_handler = sur_interruption;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

void attendre_interruption() {
  while (!interrompu) std::this_thread::sleep_for(std::chrono::seconds(1));
}

#endif

}  // namespace ludavia::console
