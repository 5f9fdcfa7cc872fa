#include "browser/processus.h"

namespace ludavia::browser {

// Linux and the other free desktops: xdg-open hands the address to the browser the user chose.
bool ouvrir_navigateur_defaut(const std::string& url) {
  return demarrer_processus({"xdg-open", url});
}

}  // namespace ludavia::browser
