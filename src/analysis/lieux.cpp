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

// What NFKD leaves in ASCII of each character, lower-cased. NFKD decomposes each character on its
// own and then only reorders combining marks, never an ASCII character, so the normalised form
// of a text is, character after character, what each one leaves.
class ResidusAscii {
 public:
  static constexpr UChar32 FIN = 0x3000;  // Latin, Greek, Cyrillic, punctuation, symbols

  ResidusAscii() {
    UErrorCode erreur = U_ZERO_ERROR;
    nfkd_ = icu::Normalizer2::getNFKDInstance(erreur);
    if (U_FAILURE(erreur)) nfkd_ = nullptr;
    debuts_.reserve(FIN - 0x80 + 1);
    for (UChar32 c = 0x80; c < FIN; ++c) {
      debuts_.push_back(static_cast<std::uint32_t>(residus_.size()));
      ajouter_calcule(c, residus_);
    }
    debuts_.push_back(static_cast<std::uint32_t>(residus_.size()));
  }

  // Appends what the character `c` (not ASCII) leaves.
  template <typename Sortie>
  void ajouter(UChar32 c, Sortie& sortie) const {
    if (c < 0x80 || c >= FIN) {
      std::string residu;
      ajouter_calcule(c, residu);
      for (const char octet : residu) sortie.push_back(octet);
      return;
    }
    const auto i = static_cast<std::size_t>(c - 0x80);
    for (auto j = debuts_[i]; j < debuts_[i + 1]; ++j) sortie.push_back(residus_[j]);
  }

 private:
  void ajouter_calcule(UChar32 c, std::string& sortie) const {
    icu::UnicodeString decomposition;
    if (c < 0 || !nfkd_ || !nfkd_->getDecomposition(c, decomposition)) return;
    for (int32_t i = 0; i < decomposition.length(); ++i) {
      const char16_t unite = decomposition.charAt(i);
      if (unite < 0x80)
        sortie += static_cast<char>(unite >= 'A' && unite <= 'Z' ? unite - 'A' + 'a' : unite);
    }
  }

  const icu::Normalizer2* nfkd_ = nullptr;
  std::string residus_;
  std::vector<std::uint32_t> debuts_;
};

const ResidusAscii& residus_ascii() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const residus = new ResidusAscii;
  return *residus;
}

// Appends to `sortie` the normalised form of a text, as _normalise_simple would give it.
void normaliser(std::string_view texte, std::string& sortie) {
  const auto& residus = residus_ascii();
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto taille = static_cast<int32_t>(texte.size());
  for (int32_t i = 0; i < taille;) {
    // A run of ASCII at once, each of A to Z given its 0x20 bit: eight bytes at a time, then
    // the rest one by one. Stores go through plain pointers: a store through the string would
    // make the compiler reload it.
    int32_t fin = i;
    while (taille - fin >= 8) {
      std::uint64_t huit;
      std::memcpy(&huit, octets + fin, sizeof huit);
      if (huit & 0x8080808080808080ULL) break;
      fin += 8;
    }
    while (fin < taille && octets[fin] < 0x80) ++fin;
    if (fin > i) {
      const std::size_t debut = sortie.size(), n = static_cast<std::size_t>(fin - i);
      sortie.resize(debut + n);
      const std::uint8_t* source = octets + i;
      char* cible = sortie.data() + debut;
      std::size_t j = 0;
      for (; j + 8 <= n; j += 8) {
        std::uint64_t huit;
        std::memcpy(&huit, source + j, sizeof huit);
        const auto majuscules = (huit + 0x3f3f3f3f3f3f3f3fULL) & ~(huit + 0x2525252525252525ULL) &
                                0x8080808080808080ULL;
        huit |= majuscules >> 2;
        std::memcpy(cible + j, &huit, sizeof huit);
      }
      for (; j < n; ++j) {
        const std::uint8_t octet = source[j];
        cible[j] =
            static_cast<char>(static_cast<unsigned>(octet - 'A') < 26u ? octet - 'A' + 'a' : octet);
      }
      i = fin;
      continue;
    }
    UChar32 c;
    U8_NEXT(octets, i, taille, c);  // a malformed sequence gives a negative value: U+FFFD
    residus.ajouter(c, sortie);
  }
}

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
  normaliser(texte, normalise);
  return lieu_du_texte_normalise(normalise);
}

std::optional<LieuDetecte> _lieu_du_concours(const Json& concours) {
  std::string normalise;
  normaliser(texte_de(concours, "titre"), normalise);
  for (const char* cle : {"lot", "conditions", "principe"}) {
    normalise += ' ';
    normaliser(texte_de(concours, cle), normalise);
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
