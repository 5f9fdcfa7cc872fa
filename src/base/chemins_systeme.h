#pragma once

#include <filesystem>
#include <optional>

// What the operating system tells about where things are.
namespace ludavia::base {

// The folder of the running executable, with links resolved; empty when unknown.
std::filesystem::path dossier_executable();

// The user's home folder; empty when unknown.
std::filesystem::path dossier_maison();

// An environment variable as a path; empty optional when it is not set.
std::optional<std::filesystem::path> variable_env(const char* nom);

}  // namespace ludavia::base
