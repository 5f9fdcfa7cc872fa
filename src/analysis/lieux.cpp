#include "analysis/lieux.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/champs.h"
#include "analysis/recherche_mots.h"
#include "analysis/unicode.h"

namespace ludavia::analysis {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ILE_DE_FRANCE[] = {
    "paris",    "versailles", "boulogne-billancourt", "saint-denis",
    "nanterre", "créteil",    "porte de versailles"};
constexpr std::string_view AUVERGNE_RHONE_ALPES[] = {
    "lyon", "grenoble", "saint-étienne", "clermont-ferrand", "annecy", "chambéry", "valence"};
constexpr std::string_view PROVENCE_ALPES_COTE_D_AZUR[] = {
    "marseille", "nice", "toulon", "aix-en-provence", "avignon", "cannes", "antibes"};
constexpr std::string_view OCCITANIE[] = {"toulouse", "montpellier", "nîmes", "perpignan",
                                          "narbonne"};
constexpr std::string_view NOUVELLE_AQUITAINE[] = {"bordeaux", "limoges",     "poitiers",
                                                   "pau",      "la rochelle", "bayonne"};
constexpr std::string_view HAUTS_DE_FRANCE[] = {"lille", "amiens", "roubaix", "tourcoing",
                                                "dunkerque"};
constexpr std::string_view GRAND_EST[] = {"strasbourg", "reims",    "metz",
                                          "nancy",      "mulhouse", "colmar"};
constexpr std::string_view BRETAGNE[] = {"rennes", "brest", "quimper", "vannes", "saint-malo"};
constexpr std::string_view PAYS_DE_LA_LOIRE[] = {"nantes",        "angers", "le mans",
                                                 "saint-nazaire", "laval",  "baugé-en-anjou"};
constexpr std::string_view NORMANDIE[] = {"rouen", "caen", "le havre", "cherbourg"};
constexpr std::string_view CENTRE_VAL_DE_LOIRE[] = {"orléans", "tours", "bourges", "blois",
                                                    "chartres"};
constexpr std::string_view BOURGOGNE_FRANCHE_COMTE[] = {"dijon", "besançon", "belfort", "auxerre"};
constexpr std::string_view CORSE[] = {"ajaccio", "bastia"};
constexpr std::string_view GUADELOUPE[] = {"guadeloupe", "pointe-à-pitre", "basse-terre"};
constexpr std::string_view MARTINIQUE[] = {"martinique", "fort-de-france"};
constexpr std::string_view GUYANE[] = {"guyane", "cayenne"};
constexpr std::string_view LA_REUNION[] = {"la réunion", "saint-denis de la réunion",
                                           "saint-pierre (réunion)"};
constexpr std::string_view MAYOTTE[] = {"mayotte", "mamoudzou"};
constexpr std::string_view POLYNESIE_FRANCAISE[] = {"polynésie française", "tahiti", "papeete"};
constexpr std::string_view NOUVELLE_CALEDONIE[] = {"nouvelle-calédonie", "nouméa"};
constexpr std::string_view SAINT_PIERRE_ET_MIQUELON[] = {"saint-pierre-et-miquelon"};
constexpr std::string_view ETRANGER[] = {
    "belgique",   "bruxelles", "suisse",   "genève",      "lausanne",   "espagne",
    "madrid",     "barcelone", "italie",   "rome",        "milan",      "allemagne",
    "berlin",     "portugal",  "lisbonne", "royaume-uni", "angleterre", "londres",
    "irlande",    "dublin",    "pays-bas", "amsterdam",   "luxembourg", "états-unis",
    "etats-unis", "new york",  "usa",      "canada",      "montréal",   "maroc",
    "marrakech",  "tunisie",   "japon",    "tokyo",       "dubai",      "émirats arabes unis"};

}  // namespace

constinit const std::array<RegionLieux, 22> VILLES_PAR_REGION = {{
    {"Île-de-France", ILE_DE_FRANCE},
    {"Auvergne-Rhône-Alpes", AUVERGNE_RHONE_ALPES},
    {"Provence-Alpes-Côte d'Azur", PROVENCE_ALPES_COTE_D_AZUR},
    {"Occitanie", OCCITANIE},
    {"Nouvelle-Aquitaine", NOUVELLE_AQUITAINE},
    {"Hauts-de-France", HAUTS_DE_FRANCE},
    {"Grand Est", GRAND_EST},
    {"Bretagne", BRETAGNE},
    {"Pays de la Loire", PAYS_DE_LA_LOIRE},
    {"Normandie", NORMANDIE},
    {"Centre-Val de Loire", CENTRE_VAL_DE_LOIRE},
    {"Bourgogne-Franche-Comté", BOURGOGNE_FRANCHE_COMTE},
    {"Corse", CORSE},
    {"Guadeloupe", GUADELOUPE},
    {"Martinique", MARTINIQUE},
    {"Guyane", GUYANE},
    {"La Réunion", LA_REUNION},
    {"Mayotte", MAYOTTE},
    {"Polynésie française", POLYNESIE_FRANCAISE},
    {"Nouvelle-Calédonie", NOUVELLE_CALEDONIE},
    {"Saint-Pierre-et-Miquelon", SAINT_PIERRE_ET_MIQUELON},
    {"Étranger", ETRANGER},
}};

namespace {

// The presence phrases, then the normalised places, each looked for in one pass over the
// normalised text. Most texts hold no phrase: all phrases are long, so that first pass reads
// only every few positions, and the places are looked for only after it has found one.
class LieuxEtIndices {
 public:
  LieuxEtIndices() {
    std::vector<std::pair<std::string, std::uint16_t>> indices, lieux;
    for (const auto indice : INDICES_SUR_PLACE) indices.emplace_back(indice, 0);
    for (const auto& region : VILLES_PAR_REGION)
      for (const auto lieu : region.lieux) {
        lieux.emplace_back(_normalise_simple(lieu), static_cast<std::uint16_t>(lieux_.size()));
        lieux_.push_back({lieu, region.region});
      }
    indices_ = std::make_unique<RechercheDeMots>(indices);
    lieux_recherche_ = std::make_unique<RechercheDeMots>(lieux);
  }

  std::optional<LieuDetecte> dans(std::string_view normalise) const {
    // A place alone is no reason to decline: only a prize that needs presence is tied to it.
    bool indice = false;
    indices_->chercher(normalise, [&](std::uint16_t) {
      indice = true;
      return false;
    });
    if (!indice) return std::nullopt;
    std::size_t meilleur = lieux_.size();
    lieux_recherche_->chercher(normalise, [&](std::uint16_t rang) {
      meilleur = std::min<std::size_t>(meilleur, rang);
      return meilleur > 0;
    });
    if (meilleur == lieux_.size()) return std::nullopt;
    return lieux_[meilleur];
  }

 private:
  std::vector<LieuDetecte> lieux_;  // in table order
  std::unique_ptr<RechercheDeMots> indices_, lieux_recherche_;
};

const LieuxEtIndices& lieux_et_indices() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const l = new LieuxEtIndices;
  return *l;
}

// Built at start rather than by the first request.
[[maybe_unused]] const LieuxEtIndices& LIEUX_ET_INDICES = lieux_et_indices();

// A run of letters: its first one in title case, the rest in lower case, with the full mappings
// and no locale. Taking the run whole keeps context-dependent forms such as the final sigma right.
icu::UnicodeString titre_mot(icu::UnicodeString mot) {
  return mot.toTitle(nullptr, icu::Locale::getRoot(),
                     U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
}

}  // namespace

std::optional<LieuDetecte> _lieu_detecte(std::string_view texte) {
  std::string normalise;
  normalise.reserve(texte.size() + 16);
  ajouter_normalise_simple(texte, normalise);
  return lieux_et_indices().dans(normalise);
}

std::optional<LieuDetecte> lieu_des_textes(std::initializer_list<std::string_view> textes) {
  std::size_t taille = 16;
  for (const auto texte : textes) taille += texte.size() + 1;
  std::string normalise;
  normalise.reserve(taille);
  // Normalising each text apart gives the normalised whole: NFKD leaves the ASCII space alone
  // and never moves a character across it.
  for (const auto texte : textes) {
    if (&texte != textes.begin()) normalise += ' ';
    ajouter_normalise_simple(texte, normalise);
  }
  return lieux_et_indices().dans(normalise);
}

std::optional<LieuDetecte> _lieu_du_concours(const Json& concours) {
  return lieu_des_textes({texte_de(concours, "titre"), texte_de(concours, "lot"),
                          texte_de(concours, "conditions"), texte_de(concours, "principe")});
}

std::string titre_lieu(std::string_view lieu) {
  const auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(lieu.data(), static_cast<int32_t>(lieu.size())));
  icu::UnicodeString sortie;
  for (int32_t i = 0; i < u.length();) {
    int32_t fin = i;
    while (fin < u.length() && u_isalpha(u.char32At(fin))) fin = u.moveIndex32(fin, 1);
    if (fin == i) {
      sortie.append(u.char32At(i));
      i = u.moveIndex32(i, 1);
      continue;
    }
    sortie.append(titre_mot(icu::UnicodeString(u, i, fin - i)));
    i = fin;
  }
  std::string resultat;
  sortie.toUTF8String(resultat);
  return resultat;
}

std::string lieu_avec_region(std::string_view lieu, std::string_view region) {
  std::string affiche = titre_lieu(lieu);
  affiche.append(" (").append(region).append(")");
  return affiche;
}

}  // namespace ludavia::analysis
