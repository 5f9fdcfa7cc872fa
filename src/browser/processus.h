#pragma once

#include <string>
#include <vector>

// Starting other programs: the argument list goes to the program as it is (no shell, so no
// URL or name can change the command), the child runs on its own and is never waited for.
namespace ludavia::browser {

// Starts arguments[0] (looked up in PATH when it holds no folder) with the rest as its
// arguments. False when it could not be started.
bool demarrer_processus(const std::vector<std::string>& arguments);

// Opens `url` in the system's default browser: xdg-open on Linux, `open` on macOS, the shell's
// own association on Windows, each in a file of its own. False when that could not be started.
bool ouvrir_navigateur_defaut(const std::string& url);

}  // namespace ludavia::browser
