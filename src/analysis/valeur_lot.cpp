#include "analysis/valeur_lot.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "analysis/unicode.h"

namespace ludavia::analysis {

namespace {

// ICU's \s and \p{White_Space} leave out U+001C..U+001F, which the amount rule counts as
// whitespace: add them back by hand. \p{Nd} takes the digits of every script.
#define LUDAVIA_ESPACES "\\p{White_Space}\\x{1C}-\\x{1F}"
constexpr const char* TEXTE_RE_EUROS =
    "(\\p{Nd}[\\p{Nd}" LUDAVIA_ESPACES "]{0,9})[" LUDAVIA_ESPACES "]*(?:\\x{20AC}|euros?)";
#undef LUDAVIA_ESPACES

// Built once, at start (RE_EUROS below) or by an earlier first use; never destroyed, because
// detached request threads may still be reading it while the process exits.
const icu::RegexPattern& re_euros() {
  static const icu::RegexPattern* const motif = [] {
    UErrorCode erreur = U_ZERO_ERROR;
    auto* compile = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(TEXTE_RE_EUROS),
                                               UREGEX_CASE_INSENSITIVE, erreur);
    // A constant pattern that does not compile is a bug of this file, caught by any test run.
    if (U_FAILURE(erreur) || !compile) std::abort();
    return compile;
  }();
  return *motif;
}

const std::vector<LignePrix>& prix_standard() {
  static const auto* const table = new std::vector<LignePrix>{
      {{"billet d'avion", "billets d'avion"}, 800},
      {{"voiture", "moto", "scooter", "quad"}, 12000},
      {{"croisière", "croisiere"}, 2000},
      {{"vélo électrique", "velo electrique", "vélo elec", "vae"}, 1500},
      {{"voyage", "séjour", "sejour", "vacances"}, 1500},
      {{"macbook", "ordinateur portable", "pc portable", "laptop"}, 1000},
      {{"smartphone", "smartphones", "iphone", "motorola", "galaxy", "pixel"}, 800},
      {{"téléviseur", "televiseur", "oled", "qled"}, 700},
      {{"jeu vidéo", "jeux vidéo", "jeu video", "jeux video", "manette", "goodies"}, 60},
      {{"console", "playstation", "xbox", "nintendo", "switch", "manettes"}, 450},
      {{"vélo", "velo", "trottinette"}, 500},
      {{"weekend", "week-end", "week end"}, 500},
      {{"barbecue", "braséro", "brasero", "plancha"}, 450},
      {{"perceuse", "visseuse", "servante", "facom", "dewalt", "outillage"}, 400},
      {{"électroménager", "electromenager", "aspirateur"}, 350},
      {{"hôtel", "hotel", "spa", "gîte", "gite", "chalet"}, 300},
      {{"meuble", "canapé", "canape", "matelas"}, 300},
      {{"casque", "écouteurs", "ecouteurs", "airpods", "enceinte", "hifi", "platine", "sono"}, 250},
      {{"montre", "bijou", "bracelet", "parure"}, 250},
      {{"parfum", "coffret", "cosmétique", "cosmetique", "maquillage"}, 90},
      {{"panier", "gourmand", "champagne", "chocolat", "apéro", "apero"}, 100},
      {{"jouet", "lego", "playmobil", "peluche"}, 80},
      {{"bon d'achat", "carte cadeau", "chèque cadeau"}, 100},
      {{"musée", "musee", "entrée", "entrées", "entree", "entrees", "billet", "billets", "place",
        "places", "parc", "festival", "concert", "cinéma", "cinema", "spectacle", "exposition",
        "zoo"},
       60},
      {{"livre", "roman", "vinyle", "coffret dvd"}, 40},
  };
  return *table;
}

const std::vector<MotsEntiers>& prix_standard_re() {
  static const auto* const matchers = [] {
    auto* liste = new std::vector<MotsEntiers>;
    for (const auto& ligne : prix_standard()) liste->emplace_back(ligne.mots);
    return liste;
  }();
  return *matchers;
}

bool ascii_mot(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// In UTF-8, U+00E0..U+00FF are exactly the two-byte sequences C3 A0 .. C3 BF.
bool suite_latine(unsigned char c) { return c >= 0xA0 && c <= 0xBF; }

bool mot_avant(std::string_view texte, std::size_t debut) {
  if (debut == 0) return false;
  const auto c = static_cast<unsigned char>(texte[debut - 1]);
  if (c < 0x80) return ascii_mot(c);
  return suite_latine(c) && debut >= 2 && static_cast<unsigned char>(texte[debut - 2]) == 0xC3;
}

bool mot_apres(std::string_view texte, std::size_t fin) {
  if (fin >= texte.size()) return false;
  const auto c = static_cast<unsigned char>(texte[fin]);
  if (c < 0x80) return ascii_mot(c);
  return c == 0xC3 && fin + 1 < texte.size() &&
         suite_latine(static_cast<unsigned char>(texte[fin + 1]));
}

// Length in bytes of the word character at `i`, 0 when there is none.
std::size_t mot_en(std::string_view texte, std::size_t i) {
  const auto c = static_cast<unsigned char>(texte[i]);
  if (c < 0x80) return ascii_mot(c) ? 1 : 0;
  return mot_apres(texte, i) ? 2 : 0;
}

// The rows' keywords by their first word. Every keyword begins and ends with a word
// character, so a whole-word occurrence can only start where a run of word characters starts,
// and that run is then the keyword's first word: one look-up per word of the text finds every
// candidate, instead of a search of the text per keyword.
class IndexDesMots {
 public:
  explicit IndexDesMots(const std::vector<LignePrix>& lignes) {
    for (std::size_t ligne = 0; ligne < lignes.size(); ++ligne)
      for (const std::string& mot : lignes[ligne].mots) {
        std::size_t fin = 0;
        while (fin < mot.size() && mot_en(mot, fin) > 0) fin += mot_en(mot, fin);
        par_premier_mot_[std::string_view(mot).substr(0, fin)].push_back({mot, ligne});
      }
  }

  // The first row with a keyword in the lower-cased text, or `lignes` when there is none.
  std::size_t premiere_ligne(std::string_view texte, std::size_t lignes) const {
    std::size_t meilleure = lignes;
    for (std::size_t debut = 0; debut < texte.size() && meilleure > 0;) {
      if (mot_en(texte, debut) == 0) {
        ++debut;
        continue;
      }
      std::size_t fin = debut;
      while (fin < texte.size() && mot_en(texte, fin) > 0) fin += mot_en(texte, fin);
      const auto candidats = par_premier_mot_.find(texte.substr(debut, fin - debut));
      if (candidats != par_premier_mot_.end())
        for (const auto& [mot, ligne] : candidats->second)
          if (ligne < meilleure && texte.substr(debut).starts_with(mot) &&
              !mot_apres(texte, debut + mot.size()))
            meilleure = ligne;
      debut = fin;
    }
    return meilleure;
  }

 private:
  struct Candidat {
    std::string_view mot;
    std::size_t ligne;
  };
  std::unordered_map<std::string_view, std::vector<Candidat>> par_premier_mot_;
};

const IndexDesMots& index_des_mots() {
  // Never destroyed, like the table whose keywords it points into.
  static const auto* const index = new IndexDesMots(prix_standard());
  return *index;
}

std::string minuscules_du_caractere(UChar32 c) {
  std::string utf8;
  icu::UnicodeString(c).toUTF8String(utf8);
  return minuscules(utf8);
}

// The lower case of U+0080..U+2FFF (Latin, Greek, Cyrillic, punctuation, €), computed once so
// that most prize texts need no ICU call; rarer characters are mapped when met. One character
// at a time gives the full mapping of the text here: without a locale its only context rule
// picks σ or ς, and both are boundaries that no keyword holds.
class MinusculesCourantes {
 public:
  static constexpr UChar32 FIN = 0x3000;

  MinusculesCourantes() {
    debuts_.reserve(FIN - 0x80 + 1);
    for (UChar32 c = 0x80; c < FIN; ++c) {
      debuts_.push_back(static_cast<std::uint32_t>(formes_.size()));
      formes_ += U_IS_SURROGATE(c) ? std::string(REMPLACEMENT) : minuscules_du_caractere(c);
    }
    debuts_.push_back(static_cast<std::uint32_t>(formes_.size()));
  }

  void ajouter(UChar32 c, std::string& sortie) const {
    if (c < 0x80 || c >= FIN) {
      sortie += minuscules_du_caractere(c);
      return;
    }
    const auto i = static_cast<std::size_t>(c - 0x80);
    sortie.append(formes_, debuts_[i], debuts_[i + 1] - debuts_[i]);
  }

  // U+FFFD, which stands for a byte sequence that is not UTF-8.
  static constexpr std::string_view REMPLACEMENT = "\xEF\xBF\xBD";

 private:
  std::string formes_;
  std::vector<std::uint32_t> debuts_;
};

const MinusculesCourantes& minuscules_courantes() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const formes = new MinusculesCourantes;
  return *formes;
}

std::string en_minuscules(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto taille = static_cast<std::int32_t>(texte.size());
  for (std::int32_t i = 0; i < taille;) {
    const std::uint8_t octet = octets[i];
    if (octet < 0x80) {
      ++i;
      sortie += (octet >= 'A' && octet <= 'Z') ? static_cast<char>(octet - 'A' + 'a')
                                               : static_cast<char>(octet);
      continue;
    }
    UChar32 c;
    U8_NEXT(octets, i, taille, c);
    if (c < 0)
      sortie += MinusculesCourantes::REMPLACEMENT;
    else
      minuscules_courantes().ajouter(c, sortie);
  }
  return sortie;
}

bool commence_par_euro(std::string_view texte, std::size_t i) {
  static constexpr std::string_view euro = "euro";
  if (texte.size() - i < euro.size()) return false;
  for (std::size_t k = 0; k < euro.size(); ++k)
    if ((texte[i + k] | 0x20) != euro[k]) return false;
  return true;
}

// The pattern cannot match without its currency, and no character but e/E, u/U, r/R, o/O
// (and € itself) folds to one of the currency's letters: a text without them is skipped
// without building a matcher.
bool devise_possible(std::string_view texte) {
  if (texte.find("\xE2\x82\xAC") != std::string_view::npos) return true;
  for (std::size_t i = 0; i < texte.size(); ++i)
    if ((texte[i] | 0x20) == 'e' && commence_par_euro(texte, i)) return true;
  return false;
}

std::int64_t lire_chiffres(const icu::UnicodeString& texte, int32_t debut, int32_t fin) {
  std::int64_t nombre = 0;
  for (int32_t i = debut; i < fin;) {
    const UChar32 c = texte.char32At(i);
    if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) nombre = nombre * 10 + u_charDigitValue(c);
    i += U16_LENGTH(c);
  }
  return nombre;
}

std::int64_t montant_declare(std::string_view lot) {
  if (lot.size() > static_cast<std::size_t>(INT32_MAX) || !devise_possible(lot)) return 0;
  const auto texte =
      icu::UnicodeString::fromUTF8(icu::StringPiece(lot.data(), static_cast<int32_t>(lot.size())));
  UErrorCode erreur = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> recherche(re_euros().matcher(texte, erreur));
  if (U_FAILURE(erreur) || !recherche) return 0;
  std::int64_t plus_grand = 0;
  // Each find() starts where the previous match ended, so matches never overlap.
  while (recherche->find(erreur) && U_SUCCESS(erreur)) {
    const int32_t debut = recherche->start(1, erreur);
    const int32_t fin = recherche->end(1, erreur);
    if (U_FAILURE(erreur)) break;
    plus_grand = std::max(plus_grand, lire_chiffres(texte, debut, fin));
  }
  return plus_grand;
}

}  // namespace

const icu::RegexPattern& RE_EUROS = re_euros();
const std::vector<LignePrix>& _PRIX_STANDARD = prix_standard();
const std::vector<MotsEntiers>& _PRIX_STANDARD_RE = prix_standard_re();
// Built at start with the tables rather than by the first request.
static const MinusculesCourantes& MINUSCULES_COURANTES = minuscules_courantes();
static const IndexDesMots& INDEX_DES_MOTS = index_des_mots();

MotsEntiers::MotsEntiers(std::vector<std::string> mots) : mots_(std::move(mots)) {}

bool MotsEntiers::trouve(std::string_view texte) const {
  for (const auto& mot : mots_) {
    // Every occurrence counts: "vélos et vélo" holds the word "vélo" at its second one.
    for (auto debut = texte.find(mot); debut != std::string_view::npos;
         debut = texte.find(mot, debut + 1)) {
      if (!mot_avant(texte, debut) && !mot_apres(texte, debut + mot.size())) return true;
    }
  }
  return false;
}

std::int64_t _valeur_lot(std::string_view lot, bool estimer) {
  const std::int64_t montant = montant_declare(lot);
  if (montant == 0 && estimer) return _estimer_valeur(lot);
  return montant;
}

std::int64_t _estimer_valeur(std::string_view texte) {
  if (texte.size() > static_cast<std::size_t>(INT32_MAX)) return ESTIMATION_PAR_DEFAUT;
  const std::string bas = en_minuscules(texte);
  // The same answer as trying each row's matcher in turn, in one pass over the text.
  const auto& lignes = prix_standard();
  const std::size_t ligne = index_des_mots().premiere_ligne(bas, lignes.size());
  return ligne < lignes.size() ? lignes[ligne].prix : ESTIMATION_PAR_DEFAUT;
}

}  // namespace ludavia::analysis
