#include "analysis/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ludavia::analysis {

namespace {

icu::UnicodeString lire(std::string_view texte) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())));
}

std::string ecrire(const icu::UnicodeString& texte) {
  std::string sortie;
  texte.toUTF8String(sortie);
  return sortie;
}

std::string normaliser(std::string_view texte, const icu::Normalizer2* forme) {
  UErrorCode erreur = U_ZERO_ERROR;
  if (!forme) return std::string(texte);
  const auto resultat = forme->normalize(lire(texte), erreur);
  return U_SUCCESS(erreur) ? ecrire(resultat) : std::string(texte);
}

const icu::Normalizer2* forme_nfd() {
  UErrorCode erreur = U_ZERO_ERROR;
  static const icu::Normalizer2* forme = icu::Normalizer2::getNFDInstance(erreur);
  return forme;
}

const icu::Normalizer2* forme_nfkd() {
  UErrorCode erreur = U_ZERO_ERROR;
  static const icu::Normalizer2* forme = icu::Normalizer2::getNFKDInstance(erreur);
  return forme;
}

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

}  // namespace

void ajouter_normalise_simple(std::string_view texte, std::string& sortie) {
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

std::string minuscules(std::string_view texte) {
  auto u = lire(texte);
  u.toLower(icu::Locale::getRoot());
  return ecrire(u);
}

std::string nfd(std::string_view texte) { return normaliser(texte, forme_nfd()); }
std::string nfkd(std::string_view texte) { return normaliser(texte, forme_nfkd()); }

std::string sans_marques(std::string_view texte) {
  const auto u = lire(texte);
  icu::UnicodeString sortie;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) sortie.append(c);
    i += U16_LENGTH(c);
  }
  return ecrire(sortie);
}

std::string _normalise_simple(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  ajouter_normalise_simple(texte, sortie);
  return sortie;
}

}  // namespace ludavia::analysis
