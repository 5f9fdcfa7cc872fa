/*
 * Builds the lookup tables of RechercheDeMots from its word list. Words of two or three bytes
 * become masked four-byte patterns that chercher tries at every position. Longer words are keyed
 * by their four bytes at each offset below the step and stored grouped by key, so a read position
 * only scans one key's run.
 */
#include "analysis/recherche_mots.h"

#include <algorithm>
#include <cassert>

namespace ludavia::analysis {

RechercheDeMots::RechercheDeMots(const std::vector<std::pair<std::string, std::uint16_t>>& mots) {
  const auto quatre_de = [](std::string_view octets) {
    std::uint32_t quatre = 0;
    std::memcpy(&quatre, octets.data(), std::min<std::size_t>(octets.size(), 4));
    return quatre;
  };
  // The mask covers the first two bytes in memory order, the order in which memcpy puts the text's
  // bytes in chercher.
  deux_premiers_ = quatre_de("\xFF\xFF");
  std::size_t plus_court = SIZE_MAX;
  for (const auto& [texte, valeur] : mots) {
    assert(texte.size() >= 2 && texte.find('\0') == std::string::npos);
    if (texte.size() < 4) {
      const auto k = cle(quatre_de(texte) & deux_premiers_);
      marques_courts_[k >> 6] |= std::uint64_t{1} << (k & 63);
      courts_.push_back({quatre_de(texte), quatre_de(std::string(texte.size(), '\xFF')), valeur});
    } else {
      plus_court = std::min(plus_court, texte.size());
    }
  }
  // Short words are looked for at every position.
  if (plus_court != SIZE_MAX && courts_.empty()) pas_ = plus_court - 3;

  std::vector<std::vector<Long>> par_cle(4096);
  for (const auto& [texte, valeur] : mots) {
    if (texte.size() < 4) continue;
    // For example, if the shortest long word has 7 bytes and there are no short words, pas_ is 4,
    // so each long word is entered four times, at offsets 0 to 3.
    for (std::size_t decalage = 0; decalage < pas_; ++decalage) {
      Long mot{texte, quatre_de(std::string_view(texte).substr(decalage)),
               static_cast<std::uint32_t>(decalage), valeur};
      const auto k = cle(mot.quatre);
      marques_longs_[k >> 6] |= std::uint64_t{1} << (k & 63);
      par_cle[k].push_back(std::move(mot));
    }
  }
  debuts_par_cle_.reserve(par_cle.size() + 1);
  // The groups are laid end to end: key k's words run from longs_[debuts_par_cle_[k]] up to
  // debuts_par_cle_[k + 1]. The final entry pushed after the loop closes the last key.
  for (auto& groupe : par_cle) {
    debuts_par_cle_.push_back(static_cast<std::uint32_t>(longs_.size()));
    for (auto& mot : groupe) longs_.push_back(std::move(mot));
  }
  debuts_par_cle_.push_back(static_cast<std::uint32_t>(longs_.size()));
}

}  // namespace ludavia::analysis
