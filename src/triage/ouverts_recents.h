#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/config.h"

// The pages opened in the last hour, so that the companion extension can ask, without the
// contest server, whether the tab it runs in is a contest we just opened. Held in memory only:
// the list starts empty with the program and is lost when it ends.
namespace ludavia::triage {

// How long an opened page counts as recently opened.
inline constexpr std::chrono::seconds FENETRE_SUIVI{3600};

// Hosts that serve many unrelated pages: on them the host alone does not tell which contest
// a tab belongs to, and the path must agree as well. Tested as plain substrings of the host.
inline constexpr std::array<std::string_view, 12> HOTES_PARTAGES = {
    "facebook", "instagram", "twitter",  "x.com",       "tiktok",  "youtube",
    "gleam.io", "wooclap",   "kingsumo", "viral-loops", "google.", "linktr.ee"};

// The host and path by which an address is remembered and looked up.
struct AdresseNormalisee {
  std::string hote;    // the authority, user information and port included, lower-cased,
                       // every "www." removed; empty without "//" or when unreadable
  std::string chemin;  // without query, fragment or ";" parameters, nor trailing "/"; "/" at
                       // least
};

AdresseNormalisee norm_url(std::string_view url);

// The path of an address as written, without what follows a ";" in its last segment.
std::string_view chemin_sans_parametres(std::string_view chemin);

bool hote_partage(std::string_view hote);

// Where the time of an opening comes from: a clock that never goes back, so that changing the
// machine's time cannot end or stretch the hour; tests give one they set.
using HorlogeMonotone = std::function<std::chrono::steady_clock::time_point()>;

struct OuvertRecent {
  std::string hote;
  std::string chemin;
  std::string participation_url;  // may be empty when the contest record had none
  std::chrono::steady_clock::time_point instant;
};

// The list itself, in the order the pages were opened, behind a lock of its own. The lock is
// only held for work in memory: never across the contest server, the database or a launch.
class OuvertsRecents {
 public:
  explicit OuvertsRecents(HorlogeMonotone horloge = std::chrono::steady_clock::now);
  OuvertsRecents(const OuvertsRecents&) = delete;
  OuvertsRecents& operator=(const OuvertsRecents&) = delete;

  // Remembers the `url_finale` and the `participation_url` of each contest of `lot` (a list of
  // contest records), in that order, all at one time, then forgets what is older than the hour.
  void marquer_ouverts(const Document& lot);

  // The recent-open match: the `participation_url` of the oldest entry within the hour that
  // answers for this address (possibly empty); nothing when none does.
  std::optional<std::string> ouvert_correspondant(std::string_view url) const;
  bool est_recemment_ouvert(std::string_view url) const;
  // The key of the match when there is one and it is not empty.
  std::optional<std::string> participation_pour_url(std::string_view url) const;

  // A copy of the entries, oldest first.
  std::vector<OuvertRecent> entrees() const;

 private:
  mutable std::mutex verrou_;
  std::vector<OuvertRecent> entrees_;
  HorlogeMonotone horloge_;
};

}  // namespace ludavia::triage
