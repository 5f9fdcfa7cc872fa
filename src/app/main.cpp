#include "app/interface.h"

// The build fixes where the program keeps its files: a packaged build beside its executable and
// in the user's data folder, a development build in its source tree.
int main() {
  return ludavia::app::lancer(
      LUDAVIA_PAQUET ? ludavia::store::TypeBuild::paquet : ludavia::store::TypeBuild::developpement,
      LUDAVIA_DOSSIER_SOURCES);
}
