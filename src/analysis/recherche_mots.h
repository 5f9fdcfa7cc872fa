#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Several words looked for as substrings of one text in a single pass, as the rules over contest
// texts need: which keywords occur, or which of them comes first in a list.
namespace ludavia::analysis {

class RechercheDeMots {
 public:
  // Each word, of two bytes or more and without a NUL byte, with the value that reports it.
  explicit RechercheDeMots(const std::vector<std::pair<std::string, std::uint16_t>>& mots);

  // Calls `trouve(valeur)` once for every occurrence of a word in `texte`, in no set order;
  // stops as soon as it returns false.
  template <typename Rappel>
  void chercher(std::string_view texte, Rappel&& trouve) const;

 private:
  // A word of four bytes or more, seen through the four bytes at `decalage` in it.
  struct Long {
    std::string texte;
    std::uint32_t quatre;  // its bytes from `decalage` to `decalage` + 4
    std::uint32_t decalage;
    std::uint16_t valeur;
  };
  // A word of two or three bytes, seen through the four bytes read at a position.
  struct Court {
    std::uint32_t quatre;  // its bytes, then zeros
    std::uint32_t masque;  // ones over its bytes
    std::uint16_t valeur;
  };

  static std::uint32_t cle(std::uint32_t quatre) { return (quatre * 0x9E3779B1u) >> 20; }
  static bool marque(const std::uint64_t* bits, std::uint32_t k) {
    return bits[k >> 6] >> (k & 63) & 1;
  }

  // Words of four bytes or more. When the shortest of them has L bytes, an occurrence covers
  // L - 3 consecutive positions whose next four bytes lie inside it, so the text is read only
  // every `pas_` = L - 3 positions: each word is keyed by its four bytes at each offset below
  // `pas_`, and the one read position inside an occurrence finds it through exactly one key.
  std::size_t pas_ = 1;
  std::array<std::uint64_t, 4096 / 64> marques_longs_{};
  std::vector<std::uint32_t> debuts_par_cle_;  // 4097 offsets into longs_
  std::vector<Long> longs_;
  // Words of two or three bytes, looked for at every position (`pas_` is then 1), keyed by
  // their first two bytes.
  std::uint32_t deux_premiers_ = 0;  // ones over the first two bytes read
  std::array<std::uint64_t, 4096 / 64> marques_courts_{};
  std::vector<Court> courts_;
};

template <typename Rappel>
void RechercheDeMots::chercher(std::string_view texte, Rappel&& trouve) const {
  const auto* p = reinterpret_cast<const unsigned char*>(texte.data());
  const std::size_t taille = texte.size();
  // Tables read through locals: the reports write memory, which the compiler would otherwise
  // suspect of changing the members and reload them at every position.
  const std::size_t pas = pas_;
  const std::uint64_t* marques = marques_longs_.data();
  const std::uint32_t* debuts = debuts_par_cle_.data();
  const Long* longs = longs_.data();
  const bool avec_courts = !courts_.empty();
  const std::uint64_t* marques_courts = marques_courts_.data();
  const std::uint32_t deux_premiers = deux_premiers_;
  const auto courts_en = [&](std::uint32_t quatre) {
    if (marque(marques_courts, cle(quatre & deux_premiers)))
      for (const Court& mot : courts_)
        if ((quatre & mot.masque) == mot.quatre && !trouve(mot.valeur)) return false;
    return true;
  };
  std::size_t i = 0;
  for (; i + 4 <= taille; i += pas) {
    std::uint32_t quatre;
    std::memcpy(&quatre, p + i, sizeof quatre);
    if (avec_courts && !courts_en(quatre)) return;
    const auto k = cle(quatre);
    if (!marque(marques, k)) continue;
    for (auto m = debuts[k]; m < debuts[k + 1]; ++m) {
      const Long& mot = longs[m];
      if (mot.quatre != quatre || mot.decalage > i) continue;
      const std::size_t debut = i - mot.decalage;
      if (mot.texte.size() <= taille - debut &&
          std::memcmp(p + debut, mot.texte.data(), mot.texte.size()) == 0 && !trouve(mot.valeur))
        return;
    }
  }
  // The last positions can only hold a short word; they are read with zeros after the text,
  // which no word holds.
  for (; avec_courts && i + 2 <= taille; ++i) {
    unsigned char reste[4] = {};
    for (std::size_t k = 0; i + k < taille; ++k) reste[k] = p[i + k];
    std::uint32_t quatre;
    std::memcpy(&quatre, reste, sizeof quatre);
    if (!courts_en(quatre)) return;
  }
}

}  // namespace ludavia::analysis
