#include "app/interface.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Each request runs on a thread of its own and works with a few megabytes (the contest list, its
// reading, the answer). glibc would hand such blocks back to the system when they are freed and
// fault fresh pages in again at the next request, which costs more than the work itself; keeping
// up to this much freed memory for reuse avoids that.
void garder_la_memoire_liberee() {
#if defined(__GLIBC__)
  constexpr int GARDE = 64 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, GARDE / 2);
  mallopt(M_TRIM_THRESHOLD, GARDE);
#endif
}

}  // namespace

// The build fixes where the program keeps its files: a packaged build beside its executable and
// in the user's data folder, a development build in its source tree.
int main() {
  garder_la_memoire_liberee();
  return ludavia::app::lancer(
      LUDAVIA_PAQUET ? ludavia::store::TypeBuild::paquet : ludavia::store::TypeBuild::developpement,
      LUDAVIA_DOSSIER_SOURCES);
}
