#include "analysis/themes.h"

#include <unicode/unistr.h>

#include <array>
#include <utility>
#include <vector>

#include "analysis/unicode.h"

namespace ludavia::analysis {

namespace {

// In list order, normalised (lower case, no accents); "pc " and "tv " need a following space.
constexpr std::array<std::string_view, 43> MOTS_LOTS_INTERESSANTS{"livre a domicile",
                                                                  "livraison",
                                                                  "a domicile",
                                                                  "voyage",
                                                                  "sejour",
                                                                  "week end",
                                                                  "weekend",
                                                                  "croisiere",
                                                                  "vacances",
                                                                  "smartphone",
                                                                  "telephone",
                                                                  "iphone",
                                                                  "tablette",
                                                                  "ordinateur",
                                                                  "pc ",
                                                                  "television",
                                                                  "tv ",
                                                                  "console",
                                                                  "playstation",
                                                                  "xbox",
                                                                  "nintendo",
                                                                  "montre connectee",
                                                                  "casque",
                                                                  "ecouteurs",
                                                                  "airpods",
                                                                  "enceinte",
                                                                  "appareil photo",
                                                                  "velo",
                                                                  "trottinette",
                                                                  "poussette",
                                                                  "bon d'achat",
                                                                  "bons d'achat",
                                                                  "cheque cadeau",
                                                                  "carte cadeau",
                                                                  "cheques",
                                                                  "electromenager",
                                                                  "aspirateur",
                                                                  "robot",
                                                                  "machine",
                                                                  "barbecue",
                                                                  "salon de jardin",
                                                                  "mobilier",
                                                                  "meuble"};

struct Theme {
  std::string_view slug;
  std::vector<std::string_view> mots;
};

// Tested in this order: "argent" before "loisirs".
const std::array<Theme, 6>& themes() {
  static const std::array<Theme, 6> THEMES{{
      {"high-tech",
       {"tv",
        "télé",
        "smartphone",
        "iphone",
        "console",
        "playstation",
        "xbox",
        "nintendo",
        "casque",
        "ordinateur",
        "pc ",
        "tablette",
        "drone",
        "écouteur",
        "enceinte",
        "aspirateur",
        "montre connect",
        "airpods",
        "contrôleur",
        "controleur",
        "platine",
        "dj ",
        "table de mixage",
        "mixage",
        "sono"}},
      {"voyage",
       {"voyage", "séjour", "week", "vol ", "avion", "billet", "hôtel", "croisière", "thalasso",
        "nuit", "escapade", "parc"}},
      {"maison",
       {"barbecue", "braséro", "meuble", "déco", "cuisine", "ustensile", "électroménager", "jardin",
        "matelas", "salon", "poulailler"}},
      {"mode",
       {"parfum", "soin", "cosmétique", "beauté", "maquillage", "bijou", "montre", "sac",
        "vêtement", "lingerie", "chaussure", "lunettes"}},
      {"argent",
       {"bon d'achat", "bons d'achat", "carte cadeau", "chèque", "cagnotte", "euros", "€ à",
        "cash"}},
      {"loisirs",
       {"livre", "roman", "bd", "place", "cinéma", "concert", "festival", "jeu vidéo",
        "jeu de société", "spectacle", "abonnement"}},
  }};
  return THEMES;
}

}  // namespace

namespace {

// The high-stake words by first byte, with their rank in the list, so that one pass over the
// text finds the first word of the list that occurs.
struct IndexEnjeu {
  std::array<std::vector<std::pair<std::string_view, std::size_t>>, 128> par_premier_octet;
  IndexEnjeu() {
    for (std::size_t rang = 0; rang < MOTS_LOTS_INTERESSANTS.size(); ++rang) {
      const std::string_view mot = MOTS_LOTS_INTERESSANTS[rang];
      par_premier_octet[static_cast<unsigned char>(mot.front())].emplace_back(mot, rang);
    }
  }
};

const IndexEnjeu& index_enjeu() {
  static const auto* const index = new IndexEnjeu;
  return *index;
}

}  // namespace

std::string _lot_a_enjeu(std::string_view lot) {
  const std::string texte = _normalise_simple(lot);  // ASCII only
  const std::string_view vue(texte);
  std::size_t meilleur = MOTS_LOTS_INTERESSANTS.size();
  for (std::size_t i = 0; i < vue.size() && meilleur > 0; ++i)
    for (const auto& [mot, rang] :
         index_enjeu().par_premier_octet[static_cast<unsigned char>(vue[i]) & 0x7f])
      if (rang < meilleur && vue.substr(i).starts_with(mot)) meilleur = rang;
  if (meilleur == MOTS_LOTS_INTERESSANTS.size()) return {};
  std::string_view mot = MOTS_LOTS_INTERESSANTS[meilleur];
  while (mot.starts_with(' ')) mot.remove_prefix(1);
  while (mot.ends_with(' ')) mot.remove_suffix(1);
  return std::string(mot);
}

namespace {

// The full lower-case mapping of U+0080..U+017F is one character each, as the simple mapping
// gives it, except for U+0130 (İ gives i and a combining dot); for texts made only of these and
// ASCII, a table lower-cases character by character. Anything else goes through ICU.
struct MinusculesLatines {
  std::array<std::string, 0x100> sorties;  // for U+0080..U+017F
  MinusculesLatines() {
    for (UChar32 c = 0x80; c < 0x180; ++c) {
      std::string original;
      icu::UnicodeString(c).toUTF8String(original);
      sorties[c - 0x80] = minuscules(original);
    }
  }
};

const MinusculesLatines& minuscules_latines() {
  static const auto* const table = new MinusculesLatines;
  return *table;
}

std::string en_minuscules(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  const auto& table = minuscules_latines();
  for (std::size_t i = 0; i < texte.size();) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    if (octet < 0x80) {
      sortie += static_cast<char>(octet >= 'A' && octet <= 'Z' ? octet - 'A' + 'a' : octet);
      ++i;
      continue;
    }
    // Two-byte forms C2 80..C5 BF are U+0080..U+017F.
    const auto suite = i + 1 < texte.size() ? static_cast<unsigned char>(texte[i + 1]) : 0;
    if (octet >= 0xC2 && octet <= 0xC5 && (suite & 0xC0) == 0x80) {
      const UChar32 c = ((octet & 0x1F) << 6) | (suite & 0x3F);
      if (c == 0x130) return minuscules(texte);
      sortie += table.sorties[c - 0x80];
      i += 2;
      continue;
    }
    return minuscules(texte);
  }
  return sortie;
}

// Every theme word with its table's rank, grouped by first byte, so that one pass over the text
// finds the best-ranked table that has a word in it.
struct IndexThemes {
  std::array<std::vector<std::pair<std::string_view, std::size_t>>, 256> par_premier_octet;
  IndexThemes() {
    for (std::size_t rang = 0; rang < themes().size(); ++rang)
      for (std::string_view mot : themes()[rang].mots)
        par_premier_octet[static_cast<unsigned char>(mot.front())].emplace_back(mot, rang);
  }
};

const IndexThemes& index_themes() {
  static const auto* const index = new IndexThemes;
  return *index;
}

}  // namespace

std::string _categorie_theme(std::string_view titre, std::string_view lot) {
  std::string brut(titre);
  brut += ' ';
  brut += lot;
  const std::string texte = en_minuscules(brut);
  const std::string_view vue(texte);
  std::size_t meilleur = themes().size();
  for (std::size_t i = 0; i < vue.size() && meilleur > 0; ++i)
    for (const auto& [mot, rang] :
         index_themes().par_premier_octet[static_cast<unsigned char>(vue[i])])
      if (rang < meilleur && vue.substr(i).starts_with(mot)) meilleur = rang;
  return meilleur < themes().size() ? std::string(themes()[meilleur].slug) : std::string();
}

}  // namespace ludavia::analysis
