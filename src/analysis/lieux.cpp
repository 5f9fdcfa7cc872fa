#include "analysis/lieux.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Whether a presence phrase occurs in a normalised text. Most texts hold none, and this test
// reads them faster than the automaton below: a phrase is compared only where the text holds
// its first two letters.
class Indices {
 public:
  Indices() {
    for (std::size_t k = 0; k < INDICES_SUR_PLACE.size(); ++k) {
      const auto indice = INDICES_SUR_PLACE[k];
      assert(indice.size() >= 2);
      auto& groupe = paires_[paire(indice[0], indice[1])];
      if (groupe == 0) {
        groupes_.emplace_back();
        groupe = static_cast<std::uint8_t>(groupes_.size());
      }
      groupes_[groupe - 1].push_back(indice);
    }
  }

  bool present(std::string_view texte) const {
    for (std::size_t i = 0; i + 1 < texte.size(); ++i) {
      const auto groupe = paires_[paire(texte[i], texte[i + 1])];
      if (groupe == 0) continue;
      for (const auto indice : groupes_[groupe - 1])
        if (texte.substr(i).starts_with(indice)) return true;
    }
    return false;
  }

 private:
  static std::size_t paire(char a, char b) {
    return (static_cast<std::size_t>(static_cast<unsigned char>(a) & 0x7f) << 7) |
           (static_cast<unsigned char>(b) & 0x7f);
  }

  // For the first two letters of some phrases, 1 + the index of their group; 0 otherwise.
  std::array<std::uint8_t, 0x80 * 0x80> paires_{};
  std::vector<std::vector<std::string_view>> groupes_;
};

const Indices& indices() {
  static const auto* const i = new Indices;
  return *i;
}

// The presence phrases and the normalised places in one automaton (Aho-Corasick), so that a text
// is read once: it tells whether a phrase occurs and which of the places that occur comes first
// in the table.
class Automate {
 public:
  static constexpr std::uint16_t AUCUN = 0xffff;
  static constexpr std::uint16_t SORTIE = 0x8000;

  Automate() {
    for (const auto& region : VILLES_PAR_REGION)
      for (const auto lieu : region.lieux) lieux_.push_back({lieu, region.region});
    std::vector<std::string> motifs;
    for (const auto indice : INDICES_SUR_PLACE) motifs.emplace_back(indice);
    for (const auto& lieu : lieux_) motifs.push_back(_normalise_simple(lieu.lieu));

    // The bytes of the patterns each get a class; every other byte shares class 0.
    classes_.fill(0);
    for (const auto& motif : motifs)
      for (const char octet : motif)
        if (auto& k = classes_[static_cast<unsigned char>(octet)]; k == 0) k = ++nombre_classes_;
    ++nombre_classes_;

    // The trie, then its failure links breadth first, folded into a complete transition table.
    ajouter_etat();
    for (std::size_t m = 0; m < motifs.size(); ++m) {
      std::uint32_t etat = 0;
      for (const char octet : motifs[m]) {
        const auto k = classes_[static_cast<unsigned char>(octet)];
        if (transition(etat, k) == 0) {
          const auto nouvel = ajouter_etat();
          transitions_[etat * nombre_classes_ + k] = static_cast<std::uint16_t>(nouvel);
        }
        etat = transition(etat, k);
      }
      if (m < INDICES_SUR_PLACE.size())
        indice_[etat] = 1;
      else
        meilleur_[etat] = std::min<std::uint16_t>(
            meilleur_[etat], static_cast<std::uint16_t>(m - INDICES_SUR_PLACE.size()));
    }
    std::vector<std::uint32_t> echec(indice_.size(), 0), file;
    for (std::uint32_t k = 0; k < nombre_classes_; ++k)
      if (const auto fils = transition(0, k); fils != 0) file.push_back(fils);
    for (std::size_t tete = 0; tete < file.size(); ++tete) {
      const auto etat = file[tete];
      // What the longest proper suffix recognises, this state recognises too.
      meilleur_[etat] = std::min(meilleur_[etat], meilleur_[echec[etat]]);
      indice_[etat] |= indice_[echec[etat]];
      for (std::uint32_t k = 0; k < nombre_classes_; ++k) {
        const auto fils = transition(etat, k);
        const auto repli = transition(echec[etat], k);
        if (fils != 0) {
          echec[fils] = repli;
          file.push_back(fils);
        } else {
          transitions_[etat * nombre_classes_ + k] = static_cast<std::uint16_t>(repli);
        }
      }
    }

    // The table that walks use: rows of a power of two, and in each entry the bit SORTIE when
    // the state reached recognises something.
    // Some 1 200 states: their numbers leave the bit SORTIE free.
    assert(indice_.size() <= SORTIE);
    while ((1u << decalage_) < nombre_classes_) ++decalage_;
    sauts_.assign(indice_.size() << decalage_, 0);
    for (std::uint32_t etat = 0; etat < indice_.size(); ++etat)
      for (std::uint32_t k = 0; k < nombre_classes_; ++k) {
        const auto cible = transition(etat, k);
        sauts_[(etat << decalage_) | k] = static_cast<std::uint16_t>(
            cible | (indice_[cible] || meilleur_[cible] != AUCUN ? SORTIE : 0));
      }
  }

  // A walk through one text, fed byte by byte.
  class Parcours {
   public:
    explicit Parcours(const Automate& a) : a_(a) {}
    void push_back(char octet) {
      const auto saut =
          a_.sauts_[(etat_ << a_.decalage_) | a_.classes_[static_cast<unsigned char>(octet)]];
      etat_ = saut & ~SORTIE;
      if (saut & SORTIE) {
        meilleur_ = std::min(meilleur_, a_.meilleur_[etat_]);
        indice_ = indice_ || a_.indice_[etat_] != 0;
      }
    }
    std::optional<LieuDetecte> resultat() const {
      if (!indice_ || meilleur_ == AUCUN) return std::nullopt;
      return a_.lieux_[meilleur_];
    }

   private:
    const Automate& a_;
    std::uint32_t etat_ = 0;
    std::uint16_t meilleur_ = AUCUN;
    bool indice_ = false;
  };

 private:
  std::uint32_t ajouter_etat() {
    transitions_.resize(transitions_.size() + nombre_classes_, 0);
    meilleur_.push_back(AUCUN);
    indice_.push_back(0);
    return static_cast<std::uint32_t>(indice_.size() - 1);
  }
  std::uint32_t transition(std::uint32_t etat, std::uint32_t k) const {
    return transitions_[etat * nombre_classes_ + k];
  }

  std::vector<LieuDetecte> lieux_;  // in table order
  std::array<std::uint8_t, 0x100> classes_{};
  std::uint32_t nombre_classes_ = 0;
  std::vector<std::uint16_t> transitions_;
  std::vector<std::uint16_t> meilleur_;  // the first place of the table recognised, or AUCUN
  std::vector<std::uint8_t> indice_;     // whether a presence phrase is recognised
  std::uint32_t decalage_ = 0;
  std::vector<std::uint16_t> sauts_;
};

const Automate& automate() {
  static const auto* const a = new Automate;
  return *a;
}

std::string_view texte_de(const Json& concours, const char* cle) {
  if (!concours.is_object()) return {};
  const auto champ = concours.find(cle);
  if (champ == concours.end() || !champ->is_string()) return {};
  return champ->get_ref<const std::string&>();
}

// A run of letters: its first one in title case, the rest in lower case, with the full mappings
// and no locale. Taking the run whole keeps context-dependent forms such as the final sigma right.
icu::UnicodeString titre_mot(icu::UnicodeString mot) {
  return mot.toTitle(nullptr, icu::Locale::getRoot(),
                     U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
}

}  // namespace

namespace {

std::optional<LieuDetecte> lieu_du_texte_normalise(std::string_view normalise) {
  // A place alone is no reason to decline: only a prize that needs presence is tied to it.
  if (!indices().present(normalise)) return std::nullopt;
  Automate::Parcours parcours(automate());
  for (const char octet : normalise) parcours.push_back(octet);
  return parcours.resultat();
}

}  // namespace

std::optional<LieuDetecte> _lieu_detecte(std::string_view texte) {
  std::string normalise;
  normalise.reserve(texte.size());
  ajouter_normalise_simple(texte, normalise);
  return lieu_du_texte_normalise(normalise);
}

std::optional<LieuDetecte> _lieu_du_concours(const Json& concours) {
  std::string normalise;
  ajouter_normalise_simple(texte_de(concours, "titre"), normalise);
  for (const char* cle : {"lot", "conditions", "principe"}) {
    normalise += ' ';
    ajouter_normalise_simple(texte_de(concours, cle), normalise);
  }
  return lieu_du_texte_normalise(normalise);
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
