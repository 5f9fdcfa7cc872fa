#include "browser/processus.h"

namespace ludavia::browser {

// macOS: `open` hands the address to the browser the user chose.
bool ouvrir_navigateur_defaut(const std::string& url) { return demarrer_processus({"open", url}); }

}  // namespace ludavia::browser
