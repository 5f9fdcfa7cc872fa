#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/document.h"

// Which social network a contest demands. The user blocks the networks he or she does not use;
// the triage list labels social contests and the opening caps them per day.
namespace ludavia::analysis {

// The networks, in the order the main page offers them; "autre" stands beside them for a social
// action on no recognisable network.
inline constexpr std::array<std::string_view, 6> RESEAUX = {"facebook", "instagram", "twitter",
                                                            "tiktok",   "snapchat",  "youtube"};
inline constexpr std::string_view AUTRE = "autre";

// The names the pages show for the networks of RESEAUX, in the same order, then for AUTRE.
inline constexpr std::array<std::string_view, RESEAUX.size() + 1> NOMS_RESEAUX = {
    "Facebook",
    "Instagram",
    "X (Twitter)",
    "TikTok",
    "Snapchat",
    "YouTube",
    "Autres actions sociales"};

// Words of social actions, upper case, searched in the upper-cased texts of a contest.
inline constexpr std::array<std::string_view, 17> MOTIFS_SOCIAL = {"FACEBOOK",
                                                                   "INSTAGRAM",
                                                                   "TWITTER",
                                                                   "TIKTOK",
                                                                   "SNAPCHAT",
                                                                   "TAGUEZ",
                                                                   "TAGGEZ",
                                                                   "IDENTIFIEZ",
                                                                   "RETWEET",
                                                                   "REPOST",
                                                                   "AIMEZ LA PUBLICATION",
                                                                   "ABONNEZ-VOUS AU COMPTE",
                                                                   "SUIVEZ LE COMPTE",
                                                                   "SUIVEZ 2 COMPTES",
                                                                   "SUIVEZ NOTRE COMPTE",
                                                                   "MENTIONNE",
                                                                   "STORY"};

// One detection rule: the network's own domains (sub-domains included) and its keywords.
struct RegleReseau {
  std::string_view reseau;
  std::array<std::string_view, 3> domaines;  // empty entries unused
  std::array<std::string_view, 2> mots;      // empty entries unused
};

// Tried in this order; the first rule that holds names the network.
inline constexpr std::array<RegleReseau, 6> REGLES_RESEAUX = {{
    {"facebook", {"facebook.com", "fb.com", "fb.me"}, {"FACEBOOK", ""}},
    {"instagram", {"instagram.com", "instagr.am", ""}, {"INSTAGRAM", ""}},
    {"twitter", {"twitter.com", "x.com", ""}, {"TWITTER", "RETWEET"}},
    {"tiktok", {"tiktok.com", "", ""}, {"TIKTOK", ""}},
    {"snapchat", {"snapchat.com", "", ""}, {"SNAPCHAT", ""}},
    {"youtube", {"youtube.com", "youtu.be", ""}, {"YOUTUBE", ""}},
}};

// The network a contest demands: a name of RESEAUX, "autre", or none when it is not social. Absent
// texts are passed as empty ones; the prize text plays no part.
std::optional<std::string_view> reseau_social(std::string_view titre, std::string_view principe,
                                              std::string_view conditions,
                                              std::string_view url_finale);
// The same, read from a contest record (a missing or non-text field counts as empty).
std::optional<std::string_view> reseau_social(const Document& concours);

bool est_social(std::string_view titre, std::string_view principe, std::string_view conditions,
                std::string_view url_finale);
bool est_social(const Document& concours);

// The blocked networks of the "options" section, the legacy switch "exclure_reseaux_sociaux"
// included.
std::vector<std::string> reseaux_bloques_de(const Document& options);

// Whether the contest demands one of the blocked networks.
bool reseau_bloque(const Document& concours, const std::vector<std::string>& reseaux_bloques);

}  // namespace ludavia::analysis
