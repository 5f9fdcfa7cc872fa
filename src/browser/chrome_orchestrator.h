#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/document.h"

// Opens web pages in the user's own Chrome, where their logins and form autofill are, one browser
// process per page; the system's default browser when Chrome is not installed. The calls block
// until the last process is started and the pauses are over, and never wait for the browser.
//
// Only launchable URLs are opened: an http or https address with a host, written without blanks
// in front or control characters. Every other entry of a list is skipped.
namespace ludavia::browser {

// How far an opening has gone, for a page that shows it: the profile whose turn it is (1 to
// `profils`, which is 1 without profiles) and the pages handed over so far, all profiles
// together, out of `onglets`. Reported when a profile's turn starts and after each page.
struct Avancement {
  std::size_t profil = 0;
  std::size_t profils = 0;
  std::size_t onglet = 0;
  std::size_t onglets = 0;
};
using SuiviOuverture = std::function<void(const Avancement&)>;

// Whether `url` may be handed to a browser: an http or https address with a host, without blanks
// in front or control characters.
bool lancable(std::string_view url);

// Opens `urls` in order in Chrome's profile folder `profil` ("Default", "Profile 1"...), or in the
// profile Chrome chooses when `profil` is empty: the first page in a new window, each later one
// 1.2 s after the previous as a tab of that window. Without Chrome, every page goes to the default
// browser at once and `profil` plays no part. False when no URL is launchable or a page could not
// be handed over; the pages opened before a failure stay open.
bool ouvrir_urls(const std::vector<std::string>& urls, std::string_view canal,
                 std::string_view profil = "");

// Opens the whole list once in each of the first four non-empty `profils`, in order, with 0.8 s
// after each profile's turn; without any such profile, one plain `ouvrir_urls`. True when at
// least one profile's turn succeeded: a failing profile does not stop the following ones.
bool ouvrir_multi_profil(const std::vector<std::string>& urls, std::string_view canal,
                         const std::vector<std::string>& profils = {});

// The same, looking for Chrome among `candidats` in place of CHEMINS_CHROME, and telling
// `suivi` (when given) how far it has gone.
bool ouvrir_urls(const std::vector<std::string>& urls, std::string_view canal,
                 std::string_view profil, std::span<const std::string> candidats,
                 const SuiviOuverture& suivi = {});
bool ouvrir_multi_profil(const std::vector<std::string>& urls, std::string_view canal,
                         const std::vector<std::string>& profils,
                         std::span<const std::string> candidats, const SuiviOuverture& suivi = {});

// The profiles an opening goes through: the first four non-empty ones of `profils`.
std::vector<std::string> profils_retenus(const std::vector<std::string>& profils);

}  // namespace ludavia::browser
