#include "analysis/valeur_lot.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/unicode.h"

namespace ludavia::analysis {

using base::ajouter_minuscules;

namespace {

// ICU's \s and \p{White_Space} leave out U+001C..U+001F, which the amount rule counts as
// whitespace: add them back by hand. \p{Nd} takes the digits of every script.
#define LUDAVIA_CHIFFRES "\\p{Nd}"
#define LUDAVIA_ESPACES "\\p{White_Space}\\x{1C}-\\x{1F}"
constexpr const char* TEXTE_RE_EUROS = "(" LUDAVIA_CHIFFRES "[" LUDAVIA_CHIFFRES LUDAVIA_ESPACES
                                       "]{0,9})[" LUDAVIA_ESPACES "]*(?:\\x{20AC}|euros?)";
// The pattern's two classes, for the reader of amounts below.
constexpr const char* CLASSE_CHIFFRES = "[" LUDAVIA_CHIFFRES "]";
constexpr const char* CLASSE_ESPACES = "[" LUDAVIA_ESPACES "]";
#undef LUDAVIA_ESPACES
#undef LUDAVIA_CHIFFRES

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
    std::vector<std::vector<Candidat>> par_cle(CLES);
    for (std::size_t ligne = 0; ligne < lignes.size(); ++ligne)
      for (const std::string& mot : lignes[ligne].mots) {
        std::size_t fin = 0;
        while (fin < mot.size() && mot_en(mot, fin) > 0) fin += mot_en(mot, fin);
        const std::string_view premier = std::string_view(mot).substr(0, fin);
        par_cle[cle(premier)].push_back({premier, mot, ligne});
      }
    for (auto& groupe : par_cle) {
      debuts_.push_back(static_cast<std::uint32_t>(candidats_.size()));
      candidats_.insert(candidats_.end(), groupe.begin(), groupe.end());
    }
    debuts_.push_back(static_cast<std::uint32_t>(candidats_.size()));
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
      const std::string_view premier = texte.substr(debut, fin - debut);
      const auto k = cle(premier);
      for (auto c = debuts_[k]; c < debuts_[k + 1]; ++c) {
        const Candidat& candidat = candidats_[c];
        if (candidat.ligne < meilleure && candidat.premier_mot == premier &&
            texte.substr(debut).starts_with(candidat.mot) &&
            !mot_apres(texte, debut + candidat.mot.size()))
          meilleure = candidat.ligne;
      }
      debut = fin;
    }
    return meilleure;
  }

 private:
  static constexpr std::size_t CLES = 512;

  // A key from a word's length and its first, second and last bytes: cheap, and enough to
  // tell the keywords' first words apart from most words of a text.
  static std::size_t cle(std::string_view mot) {
    const auto octet = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(mot[i]));
    };
    const std::uint32_t m = octet(0) * 0x9E3779B1u ^ (mot.size() > 1 ? octet(1) : 0) * 0x85EBCA77u ^
                            octet(mot.size() - 1) * 0xC2B2AE3Du ^
                            static_cast<std::uint32_t>(mot.size()) * 0x27D4EB2Fu;
    return (m ^ (m >> 15)) % CLES;
  }

  struct Candidat {
    std::string_view premier_mot;
    std::string_view mot;
    std::size_t ligne;
  };
  std::vector<std::uint32_t> debuts_;  // CLES + 1 offsets into candidats_
  std::vector<Candidat> candidats_;
};

const IndexDesMots& index_des_mots() {
  // Never destroyed, like the table whose keywords it points into.
  static const auto* const index = new IndexDesMots(prix_standard());
  return *index;
}

bool commence_par_euro(std::string_view texte, std::size_t i) {
  static constexpr std::string_view euro = "euro";
  if (texte.size() - i < euro.size()) return false;
  for (std::size_t k = 0; k < euro.size(); ++k)
    if ((texte[i + k] | 0x20) != euro[k]) return false;
  return true;
}

// The pattern cannot match without its currency, and no character but e/E, u/U, r/R, o/O
// (and € itself) folds to one of the currency's letters: most texts without an amount are
// left at this first look.
bool devise_possible(std::string_view texte) {
  if (texte.find("\xE2\x82\xAC") != std::string_view::npos) return true;
  for (std::size_t i = 0; i < texte.size(); ++i)
    if ((texte[i] | 0x20) == 'e' && commence_par_euro(texte, i)) return true;
  return false;
}

// Reads the amounts of a text as RE_EUROS finds them, straight from the UTF-8 bytes. At a
// digit, the pattern takes up to nine more digits or whitespace characters, as many as it can,
// then any whitespace, then the currency; giving characters back never helps, since what it
// gives back is a digit or whitespace, and whitespace it would take again before the currency.
// So a match starts at a digit exactly when the longest run and the whitespace after it are
// followed by the currency, and the next search starts after the currency; otherwise at the
// next character.
class LecteurDeMontants {
 public:
  static constexpr std::int8_t AUTRE = -1;
  static constexpr std::int8_t ESPACE = -2;

  LecteurDeMontants() {
    UErrorCode erreur = U_ZERO_ERROR;
    chiffres_.applyPattern(icu::UnicodeString::fromUTF8(CLASSE_CHIFFRES), erreur);
    espaces_.applyPattern(icu::UnicodeString::fromUTF8(CLASSE_ESPACES), erreur);
    if (U_FAILURE(erreur)) std::abort();  // a bug of this file, caught by any test run
    chiffres_.freeze();
    espaces_.freeze();
    bmp_.resize(0x10000);
    for (UChar32 c = 0; c < 0x10000; ++c) bmp_[static_cast<std::size_t>(c)] = calculer(c);
  }

  // The largest amount of the text, 0 when there is none.
  std::int64_t plus_grand(std::string_view texte) const {
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const std::size_t taille = texte.size();
    std::int64_t plus_grand = 0;
    for (std::size_t i = 0; i < taille;) {
      std::size_t apres = i;
      const std::int8_t premier = lire(octets, taille, apres);
      if (premier < 0) {
        i = apres;
        continue;
      }
      std::int64_t nombre = premier;
      std::size_t fin = apres;
      for (int k = 0; k < 9 && fin < taille; ++k) {
        std::size_t suivant = fin;
        const std::int8_t genre = lire(octets, taille, suivant);
        if (genre == AUTRE) break;
        if (genre >= 0) nombre = nombre * 10 + genre;
        fin = suivant;
      }
      while (fin < taille) {
        std::size_t suivant = fin;
        if (lire(octets, taille, suivant) != ESPACE) break;
        fin = suivant;
      }
      if (const std::size_t devise = longueur_devise(texte, fin); devise > 0) {
        plus_grand = std::max(plus_grand, nombre);
        i = fin + devise;
      } else {
        i = apres;
      }
    }
    return plus_grand;
  }

 private:
  // The character at `i` as a digit value, ESPACE or AUTRE; `i` moves past it.
  std::int8_t lire(const std::uint8_t* octets, std::size_t taille, std::size_t& i) const {
    const std::uint8_t octet = octets[i];
    if (octet < 0x80) {
      ++i;
      return bmp_[octet];
    }
    UChar32 c;
    U8_NEXT(octets, i, taille, c);
    if (c < 0) return AUTRE;  // U+FFFD
    return c < 0x10000 ? bmp_[static_cast<std::size_t>(c)] : calculer(c);
  }

  std::int8_t calculer(UChar32 c) const {
    if (chiffres_.contains(c)) return static_cast<std::int8_t>(u_charDigitValue(c));
    return espaces_.contains(c) ? ESPACE : AUTRE;
  }

  // "€", or "euro" in any case ("euros" ends the same match; its "s" starts no amount).
  static std::size_t longueur_devise(std::string_view texte, std::size_t i) {
    if (texte.substr(i).starts_with("\xE2\x82\xAC")) return 3;
    return commence_par_euro(texte, i) ? 4 : 0;
  }

  icu::UnicodeSet chiffres_, espaces_;
  std::vector<std::int8_t> bmp_;  // for U+0000..U+FFFF
};

const LecteurDeMontants& lecteur_de_montants() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const lecteur = new LecteurDeMontants;
  return *lecteur;
}

std::int64_t montant_declare(std::string_view lot) {
  if (!devise_possible(lot)) return 0;
  return lecteur_de_montants().plus_grand(lot);
}

}  // namespace

const icu::RegexPattern& RE_EUROS = re_euros();
const std::vector<LignePrix>& PRIX_STANDARD = prix_standard();
const std::vector<MotsEntiers>& PRIX_STANDARD_RE = prix_standard_re();
// Built at start with the tables rather than by the first request.
[[maybe_unused]] static const LecteurDeMontants& LECTEUR_DE_MONTANTS = lecteur_de_montants();
[[maybe_unused]] static const IndexDesMots& INDEX_DES_MOTS = index_des_mots();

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

std::int64_t valeur_lot(std::string_view lot, bool estimer) {
  const std::int64_t montant = montant_declare(lot);
  if (montant == 0 && estimer) return estimer_valeur(lot);
  return montant;
}

std::int64_t estimer_valeur(std::string_view texte) {
  if (texte.size() > static_cast<std::size_t>(INT32_MAX)) return ESTIMATION_PAR_DEFAUT;
  std::string bas;
  bas.reserve(texte.size() + 16);
  ajouter_minuscules(texte, bas);
  // The same answer as trying each row's matcher in turn, in one pass over the text.
  const auto& lignes = prix_standard();
  const std::size_t ligne = index_des_mots().premiere_ligne(bas, lignes.size());
  return ligne < lignes.size() ? lignes[ligne].prix : ESTIMATION_PAR_DEFAUT;
}

}  // namespace ludavia::analysis
