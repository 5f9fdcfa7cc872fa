#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/dossiers.h"

// The program's shell (its `interface` module): start-up, the window, shutdown. The namespace is
// not called interface, a name that Windows headers take as a macro.
namespace ludavia::app {

inline constexpr std::uint16_t PORT = 8765;

// The address the window shows, and the origin of the pages: http://127.0.0.1:PORT.
std::string adresse_locale(std::uint16_t port = PORT);

// Runs the program: prepares the folders and files, serves the local API and shows the window
// until it is closed (or, without a window, until Ctrl+C). `dossier_sources` is the program
// folder of a development build. Returns the process's exit status.
int lancer(store::TypeBuild type, const std::filesystem::path& dossier_sources);

}  // namespace ludavia::app
