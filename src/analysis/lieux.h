#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/table_lieux.h"
#include "base/document.h"

// Prizes that can only be enjoyed in person (tickets, a prize to collect on site): the place they
// name, and its region, so that the user is not offered a concert at the other end of the country.
namespace ludavia::analysis {

// Phrases that mean the winner has to be there, already normalised.
inline constexpr std::array<std::string_view, 11> INDICES_SUR_PLACE = {
    "sur place",     "a retirer",    "retrait uniquement", "presentiel",
    "en presentiel", "billets pour", "places pour",        "finale",
    "finales",       "festival",     "concert de"};

struct LieuDetecte {
  std::string_view lieu;    // as stored in VILLES_PAR_REGION
  std::string_view region;  // a key of VILLES_PAR_REGION
};

// The place named by a text that also says the prize requires presence; none otherwise. The first
// place of the table that occurs wins, whatever its position in the text.
std::optional<LieuDetecte> lieu_detecte(std::string_view texte);

// The same over texts joined by single spaces, without joining them first.
std::optional<LieuDetecte> lieu_des_textes(std::initializer_list<std::string_view> textes);

// The same over a contest's title, prize, conditions and rules, joined by single spaces (a missing
// or non-text field counts as empty).
std::optional<LieuDetecte> lieu_du_concours(const Document& concours);

// A place as shown to the user: each letter that follows no letter in title case, the others in
// lower case ("saint-étienne" gives "Saint-Étienne").
std::string titre_lieu(std::string_view lieu);

// "Saint-Étienne (Auvergne-Rhône-Alpes)".
std::string lieu_avec_region(std::string_view lieu, std::string_view region);

}  // namespace ludavia::analysis
