#include "analysis/montants.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ludavia::analysis {

namespace {

// EURO_MOT in any case at `i`: only ASCII letters fold to its letters, so an ASCII fold is enough.
bool commence_par_euro(std::string_view texte, std::size_t i) {
  if (texte.size() - i < EURO_MOT.size()) return false;
  for (std::size_t k = 0; k < EURO_MOT.size(); ++k)
    if ((texte[i + k] | 0x20) != EURO_MOT[k]) return false;
  return true;
}

// The bytes of `huit` equal to `octet`, each as 0x80 in its place, the others as 0; exact, with no
// borrow from one byte into the next.
constexpr std::uint64_t egaux(std::uint64_t huit, unsigned char octet) {
  constexpr std::uint64_t SEPT = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = huit ^ (0x0101010101010101ULL * octet);
  return ~(((x & SEPT) + SEPT) | x | SEPT);
}

// No amount without its currency: most texts without one are left at this first look. The word
// is looked for through its first two letters in any case, eight bytes at a time, and only where
// they follow each other are the bytes read one by one.
bool devise_possible(std::string_view texte) {
  static_assert(EURO_MOT.size() >= 2);
  if (texte.find(EURO_SIGNE) != std::string_view::npos) return true;
  std::size_t i = 0;
  // Each load of eight bytes holds the pairs that start at its first seven; the next load starts
  // at the eighth.
  for (; i + 8 <= texte.size(); i += 7) {
    std::uint64_t huit;
    std::memcpy(&huit, texte.data() + i, sizeof huit);
    huit |= 0x2020202020202020ULL;
    const std::uint64_t premieres = egaux(huit, EURO_MOT[0]), secondes = egaux(huit, EURO_MOT[1]);
    const std::uint64_t paires = std::endian::native == std::endian::little
                                     ? premieres & (secondes >> 8)
                                     : premieres & (secondes << 8);
    if (paires == 0) continue;
    for (std::size_t k = i; k < i + 7; ++k)
      if (commence_par_euro(texte, k)) return true;
  }
  for (; i < texte.size(); ++i)
    if ((texte[i] | 0x20) == EURO_MOT[0] && commence_par_euro(texte, i)) return true;
  return false;
}

// The amount rule of montants.h, read straight from the UTF-8 bytes with a table of what each
// character is to the rule (a digit and its value, whitespace, or neither). At a digit, the
// rule's expression takes up to SUITE_DU_MONTANT more digits or whitespace characters, as many
// as it can, then any whitespace, then the currency; giving characters back never helps, since
// what it gives back is a digit or whitespace, and whitespace it would take again before the
// currency. So an amount starts at a digit exactly when the longest run and the whitespace after
// it are followed by the currency, and the next search starts after the currency; otherwise at
// the next character.
class LecteurDeMontants {
 public:
  static constexpr std::int8_t AUTRE = -1;
  static constexpr std::int8_t ESPACE = -2;

  LecteurDeMontants() {
    UErrorCode erreur = U_ZERO_ERROR;
    chiffres_.applyPattern(unicode(CHIFFRES_DU_MONTANT), erreur);
    espaces_.applyPattern(unicode(ESPACES_DU_MONTANT), erreur);
    if (U_FAILURE(erreur)) std::abort();  // a bug of the rule's classes, caught by any test run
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
      for (int k = 0; k < SUITE_DU_MONTANT && fin < taille; ++k) {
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
  static icu::UnicodeString unicode(std::string_view texte) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(texte.data(), static_cast<std::int32_t>(texte.size())));
  }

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

  // The currency's length at `i`, 0 when it is not there. Of "euros" only "euro" is taken: the
  // "s" starts no amount.
  static std::size_t longueur_devise(std::string_view texte, std::size_t i) {
    if (texte.substr(i).starts_with(EURO_SIGNE)) return EURO_SIGNE.size();
    return commence_par_euro(texte, i) ? EURO_MOT.size() : 0;
  }

  icu::UnicodeSet chiffres_, espaces_;
  std::vector<std::int8_t> bmp_;  // for U+0000..U+FFFF
};

const LecteurDeMontants& lecteur_de_montants() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const lecteur = new LecteurDeMontants;
  return *lecteur;
}

// Built at start rather than by the first request.
[[maybe_unused]] const LecteurDeMontants& LECTEUR_DE_MONTANTS = lecteur_de_montants();

}  // namespace

std::int64_t montant_declare(std::string_view texte) {
  if (!devise_possible(texte)) return 0;
  return lecteur_de_montants().plus_grand(texte);
}

}  // namespace ludavia::analysis
