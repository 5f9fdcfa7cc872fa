#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/document.h"

// Where Google Chrome lives on the user's machine: its executable, its user data folder and the
// profiles in it. Only reads the file system, afresh at every call: a profile created in Chrome
// shows up at the next call. Every operation takes the browser channel; the only one is "chrome",
// and any other throws std::invalid_argument.
namespace ludavia::browser {

// Where the Chrome executable may be, tried in this order on every system. The per-user entry has
// LOCALAPPDATA written in once, at start, on Windows only; elsewhere, or when the variable is not
// set, it keeps "%LOCALAPPDATA%" as text and names no file.
extern const std::array<std::string, 5> CHEMINS_CHROME;

// The first candidate that is an absolute path naming an existing file-system entry; none when no
// candidate does. A path that is not absolute on this system (a Windows path on Linux, the per-user
// entry left as text) is never looked up against the working folder.
std::optional<std::string> trouver_navigateur(std::string_view canal);
std::optional<std::string> trouver_navigateur(std::string_view canal,
                                              std::span<const std::string> candidats);

// Chrome's user data folder on the running system, whether it exists or not: under LOCALAPPDATA
// on Windows (the variable read at each call, left as text when not set), under the home folder
// elsewhere. Empty when the home folder is unknown.
std::string dossier_user_data_chrome(std::string_view canal);

// One record {dossier, nom, email} per profile folder ("Default" or a name beginning with
// "Profile") of the user data folder, in character-code order of the folder names; empty when that
// folder does not exist. Names and accounts come from Chrome's "Local State" when it can be read.
// A user data folder that exists but cannot be listed throws std::filesystem::filesystem_error.
std::vector<Document> lister_profils(std::string_view canal);

}  // namespace ludavia::browser
