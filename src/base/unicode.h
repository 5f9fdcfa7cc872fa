#pragma once

#include <unicode/umachine.h>
#include <unicode/utf8.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The Unicode steps that the contest rules share, over ICU. Texts are UTF-8; a byte sequence
// that is not UTF-8 reads as U+FFFD.
namespace ludavia::base {

// Full Unicode lower-case mapping, without locale (İ gives i̇, never a Turkish i).
std::string minuscules(std::string_view texte);

// The same, appended to `sortie`, mostly from a table built once with ICU. Only the capital
// sigma depends on its neighbours (σ or final ς); a text holding one goes through ICU whole.
void ajouter_minuscules(std::string_view texte, std::string& sortie);

// Canonical (NFD) and compatibility (NFKD) decompositions.
std::string nfd(std::string_view texte);
std::string nfkd(std::string_view texte);

// Removes every character of general category Mn (non-spacing marks).
std::string sans_marques(std::string_view texte);

// NFKD, every character outside ASCII dropped, then lower case: "Île-de-France" gives
// "ile-de-france".
std::string normalise_simple(std::string_view texte);

// The same, appended to `sortie`. Characters are read from a table built once with ICU (each
// character leaves the ASCII of its own decomposition, since NFKD only reorders combining marks
// after decomposing), and runs of ASCII eight bytes at a time.
void ajouter_normalise_simple(std::string_view texte, std::string& sortie);

// ASCII A to Z turned into a to z, every other byte kept: one byte, or eight at once.
struct AsciiEnMinuscules {
  static char un(std::uint8_t octet) {
    return static_cast<char>(static_cast<unsigned>(octet - 'A') < 26u ? octet | 0x20 : octet);
  }
  static std::uint64_t huit(std::uint64_t octets) {
    // 0x80 in each byte from A to Z: above '@' and not above 'Z'. Exact for the bytes below
    // 0x80; a byte above may carry into the next one up, which the caller does not keep.
    const auto majuscules = (octets + 0x3f3f3f3f3f3f3f3fULL) & ~(octets + 0x2525252525252525ULL) &
                            0x8080808080808080ULL;
    return octets | (majuscules >> 2);
  }
};

// A rule that maps each character on its own to a text (its lower case, what its
// decomposition leaves...), read from a table built once with the rule for U+0080..U+2FFF
// (Latin, Greek, Cyrillic, punctuation, symbols, €) and asked of the rule for rarer ones.
class TableParCaractere {
 public:
  using Regle = std::string (*)(UChar32 c);

  // `selon_contexte`: characters below U+3000 whose image depends on their neighbours, which
  // the rule alone cannot give; a text holding one is left to the caller.
  explicit TableParCaractere(Regle regle, std::initializer_list<UChar32> selon_contexte = {});

  // Appends the image of `texte`: ASCII through `Ascii` (a struct like AsciiEnMinuscules), eight
  // bytes at a time where it can, every other character through the table; a byte sequence
  // that is not UTF-8 counts as U+FFFD. False, with `sortie` partly written, when the text
  // holds a character of `selon_contexte`.
  template <typename Ascii>
  bool transcrire(std::string_view texte, std::string& sortie) const;

 private:
  static constexpr UChar32 FIN = 0x3000;
  static constexpr std::uint8_t PAR_LA_REGLE = 0xff;  // an image longer than the slot
  static constexpr std::uint8_t CONTEXTE = 0xfe;

  struct Image {
    std::uint8_t taille;
    char octets[7];
  };

  Regle regle_;
  std::vector<Image> images_;  // for U+0080..FIN-1
};

template <typename Ascii>
bool TableParCaractere::transcrire(std::string_view texte, std::string& sortie) const {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto taille = static_cast<std::int64_t>(texte.size());
  // Written through a plain pointer into room made beforehand: a store through the string
  // would make the compiler reload it. Eight bytes are sometimes written for fewer kept.
  std::size_t o = sortie.size();
  sortie.resize(o + texte.size() + 16);
  char* cible = sortie.data();
  const auto place = [&](std::size_t n) {
    if (o + n + 8 > sortie.size()) {
      sortie.resize(2 * sortie.size() + n + 8);
      cible = sortie.data();
    }
  };
  for (std::int64_t i = 0; i < taille;) {
    if (std::endian::native == std::endian::little && taille - i >= 8) {
      std::uint64_t huit;
      std::memcpy(&huit, octets + i, sizeof huit);
      const auto hauts = huit & 0x8080808080808080ULL;
      // The ASCII bytes before the first that is not: all eight, or those below it.
      const int ascii = hauts == 0 ? 8 : std::countr_zero(hauts) / 8;
      if (ascii > 0) {
        place(8);
        huit = Ascii::huit(huit);
        std::memcpy(cible + o, &huit, sizeof huit);
        o += static_cast<std::size_t>(ascii);
        i += ascii;
        continue;
      }
    } else if (octets[i] < 0x80) {
      place(1);
      cible[o++] = Ascii::un(octets[i++]);
      continue;
    }
    UChar32 c;
    if (octets[i] >= 0xC2 && octets[i] <= 0xDF && i + 1 < taille &&
        (octets[i + 1] & 0xC0) == 0x80) {
      c = ((octets[i] & 0x1F) << 6) | (octets[i + 1] & 0x3F);
      i += 2;
    } else {
      U8_NEXT(octets, i, taille, c);
      if (c < 0) c = 0xFFFD;
    }
    if (c < FIN) {
      const Image& image = images_[static_cast<std::size_t>(c - 0x80)];
      if (image.taille <= sizeof image.octets) {
        place(sizeof image.octets);
        std::memcpy(cible + o, image.octets, sizeof image.octets);
        o += image.taille;
        continue;
      }
      if (image.taille == CONTEXTE) {
        sortie.resize(o);
        return false;
      }
    }
    const std::string calculee = regle_(c);
    place(calculee.size());
    std::memcpy(cible + o, calculee.data(), calculee.size());
    o += calculee.size();
  }
  sortie.resize(o);
  return true;
}

}  // namespace ludavia::base
