#include "analysis/recherche_mots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ludavia::analysis {
namespace {

using Mots = std::vector<std::pair<std::string, std::uint16_t>>;

// How many times each value is reported: one per occurrence of each of its words, overlapping
// occurrences included.
std::map<std::uint16_t, int> occurrences_attendues(const Mots& mots, const std::string& texte) {
  std::map<std::uint16_t, int> n;
  for (const auto& [mot, valeur] : mots)
    for (auto i = texte.find(mot); i != std::string::npos; i = texte.find(mot, i + 1)) ++n[valeur];
  return n;
}

std::map<std::uint16_t, int> occurrences_trouvees(const RechercheDeMots& r,
                                                  const std::string& texte) {
  std::map<std::uint16_t, int> n;
  r.chercher(texte, [&](std::uint16_t valeur) {
    ++n[valeur];
    return true;
  });
  return n;
}

// Sets of words whose shortest long word gives every reading step from one to five, with and
// without words of two or three bytes, words inside others, words sharing a value, and bytes
// above ASCII; texts drawn from their own letters so that words, overlaps and near misses abound.
TEST(RechercheDeMots, ChaqueOccurrenceUneFois) {
  const std::vector<Mots> jeux = {
      {{"abcd", 0}, {"bcda", 1}, {"dddd", 2}, {"abcdabcd", 3}},
      {{"finale", 0}, {"finales", 1}, {"nale", 2}, {"alef", 3}},
      {{"abcab", 0}, {"cabca", 1}, {"bbbbb", 2}, {"abcabcab", 3}},
      {{"aaaaaa", 0}, {"abcabc", 1}, {"cabcab", 2}, {"aaaaaaaaa", 3}},
      {{"abcdabcd", 0}, {"bcdabcda", 1}, {"dabcdabcd", 2}},
      {{"tv", 0}, {"bd", 1}, {"pc ", 2}, {"abcd", 3}, {"tvtv", 4}, {"t\xc3\xa9l\xc3\xa9", 5}},
      {{"ab", 0}, {"ba", 0}, {"aba", 1}, {"abab", 2}, {"\xe2\x82\xac \xc3\xa0", 3}},
  };
  std::uint64_t etat = 42;
  auto hasard = [&](std::size_t n) {
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(etat >> 33) % n;
  };
  for (std::size_t j = 0; j < jeux.size(); ++j) {
    SCOPED_TRACE(j);
    const RechercheDeMots recherche(jeux[j]);
    std::string lettres;
    for (const auto& [mot, valeur] : jeux[j]) lettres += mot;
    for (int n = 0; n < 3000; ++n) {
      std::string texte;
      const std::size_t longueur = hasard(24);
      for (std::size_t k = 0; k < longueur; ++k)
        texte += hasard(4) == 0 ? jeux[j][hasard(jeux[j].size())].first
                                : std::string(1, lettres[hasard(lettres.size())]);
      ASSERT_EQ(occurrences_trouvees(recherche, texte), occurrences_attendues(jeux[j], texte))
          << texte;
    }
  }
}

TEST(RechercheDeMots, BordsEtArret) {
  const Mots mots = {{"festival", 0}, {"concert de", 1}, {"nice", 2}, {"pau", 3}};
  const RechercheDeMots recherche(mots);
  for (const std::string& texte :
       std::vector<std::string>{"", "f", "pa", "pau", "nice", "festival", "xfestival", "xxfestival",
                                "xxxfestival", "festivalconcert de", "concert denicepau",
                                std::string("pau\0nice", 8), "festiva", "oncert de"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(occurrences_trouvees(recherche, texte), occurrences_attendues(mots, texte));
  }
  // Returning false stops the search at the first word found.
  int appels = 0;
  recherche.chercher("nice nice pau festival", [&](std::uint16_t) { return ++appels < 1; });
  EXPECT_EQ(appels, 1);
}

}  // namespace
}  // namespace ludavia::analysis
