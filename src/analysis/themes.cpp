/*
 * Classifies a prize text with two keyword tables. The first is a flat list of high-stake words,
 * searched in the accent-free ASCII lower-case form of the prize. The second is six theme word
 * lists, searched in the lower-cased title and prize joined by a space. Each table is built once
 * into a RechercheDeMots in which every word carries a rank: its index in the list, or its theme's
 * index. premier_rang keeps the smallest rank reported during one pass, so an earlier entry wins
 * wherever in the text it occurs. lot_a_enjeu turns that rank back into the trimmed word, and
 * categorie_theme turns it into the theme's slug.
 */
#include "analysis/themes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/recherche_mots.h"
#include "base/unicode.h"

namespace ludavia::analysis {

using base::ajouter_minuscules;
using base::ajouter_normalise_simple;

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

// The words are lower case and keep their accents, as the text they are searched in is only
// lower-cased. That is why spellings such as "contrôleur" and "controleur" are both listed.
struct Theme {
  std::string_view slug;
  std::vector<std::string_view> mots;
};

// Tested in this order: "argent" before "loisirs".
const std::array<Theme, 6>& themes() {
  // The index of a theme in this array is its rank, so reordering changes which theme wins when a
  // text holds words of two themes. For example, "un voyage et une tablette" has "tablette"
  // (high-tech, rank 0) and "voyage" (rank 1), giving "high-tech".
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

// The high-stake words with their rank in the list, looked for in one pass over the text.
const RechercheDeMots& recherche_enjeu() {
  // The lambda runs once, on the first call, under the language's thread-safe initialisation of
  // local statics. The searcher is allocated and never freed, so it is never destroyed during
  // static destruction at exit.
  static const auto* const recherche = [] {
    std::vector<std::pair<std::string, std::uint16_t>> mots;
    // Each word's rank is its index in MOTS_LOTS_INTERESSANTS. With 43 entries, every rank fits in
    // the uint16_t.
    for (std::size_t rang = 0; rang < MOTS_LOTS_INTERESSANTS.size(); ++rang)
      mots.emplace_back(MOTS_LOTS_INTERESSANTS[rang], static_cast<std::uint16_t>(rang));
    return new RechercheDeMots(mots);
  }();
  return *recherche;
}

// Every theme word with its table's rank, so that one pass over the text finds the best-ranked
// table that has a word in it.
const RechercheDeMots& recherche_themes() {
  // All the words of one theme share that theme's index as their rank, from 0 to 5.
  static const auto* const recherche = [] {
    std::vector<std::pair<std::string, std::uint16_t>> mots;
    for (std::size_t rang = 0; rang < themes().size(); ++rang)
      for (std::string_view mot : themes()[rang].mots)
        mots.emplace_back(mot, static_cast<std::uint16_t>(rang));
    return new RechercheDeMots(mots);
  }();
  return *recherche;
}

// Built at start rather than by the first request.
[[maybe_unused]] const RechercheDeMots& RECHERCHE_ENJEU = recherche_enjeu();
// These namespace-scope references run both builders during dynamic initialisation, before any
// request arrives. lot_a_enjeu and categorie_theme still call the functions, which build on demand
// even if reached before these references are set.
[[maybe_unused]] const RechercheDeMots& RECHERCHE_THEMES = recherche_themes();

// The first word of the list, or of the tables, that occurs in `texte`.
std::size_t premier_rang(const RechercheDeMots& recherche, std::string_view texte,
                         std::size_t aucun) {
  // The starting value `aucun` is the table's size, a rank that no word has. Getting it back means
  // nothing matched.
  std::size_t meilleur = aucun;
  // The callback returns whether a better rank is still possible. Once rank 0 is seen, nothing can
  // beat it.
  recherche.chercher(texte, [&](std::uint16_t rang) {
    // The earliest entry of the list wins, not the earliest position in the text. For "voyage et
    // livraison", "voyage" has rank 3 and "livraison" has rank 1, so the result is rank 1,
    // "livraison".
    meilleur = std::min<std::size_t>(meilleur, rang);
    return meilleur > 0;
  });
  return meilleur;
}

}  // namespace

std::string lot_a_enjeu(std::string_view lot) {
  std::string texte;  // ASCII only
  // A character may leave more than one ASCII byte, and ajouter_normalise_simple appends. The
  // extra room is only a margin, and the string still grows if needed.
  texte.reserve(lot.size() + 16);
  ajouter_normalise_simple(lot, texte);
  // The sentinel is 43, the list's size. It comes back only when no word of the list occurs.
  const std::size_t rang = premier_rang(recherche_enjeu(), texte, MOTS_LOTS_INTERESSANTS.size());
  if (rang == MOTS_LOTS_INTERESSANTS.size()) return {};
  // Trimming turns the entries that need a following space into the bare word: "pc " gives "pc",
  // and "tv " gives "tv".
  std::string_view mot = MOTS_LOTS_INTERESSANTS[rang];
  while (mot.starts_with(' ')) mot.remove_prefix(1);
  while (mot.ends_with(' ')) mot.remove_suffix(1);
  return std::string(mot);
}

std::string categorie_theme(std::string_view titre, std::string_view lot) {
  std::string texte;
  texte.reserve(titre.size() + lot.size() + 24);
  // The same as lower-casing "titre lot" whole: the only rule that looks at neighbours (the
  // final sigma) does not look through a space, so the space cuts it as the text's ends do.
  ajouter_minuscules(titre, texte);
  // The space also ends the title for words that need a following space. Title "Gagnez un PC" with
  // prize "portable" gives "gagnez un pc portable", whose "pc " puts it in high-tech.
  texte += ' ';
  ajouter_minuscules(lot, texte);
  // The sentinel is 6, the number of themes. Any smaller result indexes the theme found.
  const std::size_t rang = premier_rang(recherche_themes(), texte, themes().size());
  return rang < themes().size() ? std::string(themes()[rang].slug) : std::string();
}

}  // namespace ludavia::analysis
