#include "analysis/prix_standard.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/valeur_lot.h"
#include "base/unicode.h"
#include "reference_valeur_lot.h"

namespace ludavia::analysis {
namespace {

using essais::caractere_de_mot;
using essais::hors_surrogats;
using essais::utf8;

struct CasEstimation {
  std::string texte;
  std::int64_t valeur;
};

TEST(PrixStandard, Estimation) {
  const std::vector<CasEstimation> cas = {
      {"", 30},
      {"Un coffret gourmand", 90},
      {"une console et une manette", 60},
      {"2 manettes", 450},
      {"2 consoles", 30},
      {"Séjour à l'hôtel", 1500},
      {"un vélo électrique", 1500},
      {"vélo electrique", 500},
      {"billet d'avion", 800},
      {"billet d\u2019avion", 60},
      {"porte-vélo", 500},
      {"l'hôtel", 300},
      {"vélos", 30},
      {"vélo÷", 30},
      {"vélo×", 500},
      {"LEGO Star Wars", 80},
      {"VÉLO", 500},
      {"ŸVELO", 30},
      {"ßvelo", 500},
      {"àvelo", 30},
      {"āvelo", 500},
      {"œvelo", 500},
      {"vélo_électrique", 500},
      {"2velo", 30},
      {"velo2", 30},
      // Rows are tried in their order, whatever the order of the words in the text.
      {"Un livre et une voiture", 12000},
      {"un week-end en voiture", 12000},
      {"Week End", 500},
      {"Coffret DVD", 90},
      {"un espace détente", 30},
      {"un parcours", 30},
      // Decomposed accents stay apart from their letter: only unaccented keywords can match,
      // and the combining mark is itself a boundary.
      {"ho\u0302tel", 30},
      {"se\u0301jour a\u0300 l'hotel", 300},
      {"cafe\u0301velo", 500},
      {"\xffvelo\xfe", 500},
  };
  for (const auto& [texte, valeur] : cas) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(estimer_valeur(texte), valeur);
    // With no amount stated, the value is the estimate.
    EXPECT_EQ(valeur_lot(texte), valeur);
  }
}

// The estimate is the price of the first row whose matcher finds the lower-cased text, on
// texts that put keywords of any two rows side by side, glued or apart.
TEST(PrixStandard, EstimationCommeLesLignesDansLOrdre) {
  std::vector<std::string> mots;
  for (const auto& ligne : PRIX_STANDARD)
    for (const auto& mot : ligne.mots) mots.push_back(mot);
  const std::vector<std::string> jointures = {" ", "", "-", "é", "s ", "’", " X"};
  for (const auto& premier : mots)
    for (const auto& second : mots)
      for (const auto& jointure : jointures) {
        const std::string texte = "Le " + premier + jointure + second;
        ASSERT_EQ(estimer_valeur(texte), essais::estimation_une_ligne_apres_l_autre(texte))
            << texte;
      }
}

// Lower-casing comes before the word test, for the neighbours on both sides.
TEST(PrixStandard, EstimationApresMinusculesDeTousLesPointsDeCode) {
  for (UChar32 c = 0; c < 0x20000; ++c) {
    if (!hors_surrogats(c)) continue;
    const auto bas = icu::UnicodeString::fromUTF8(base::minuscules(utf8(c)));
    if (bas.isEmpty()) continue;
    const bool mot_avant = caractere_de_mot(bas.char32At(bas.moveIndex32(bas.length(), -1)));
    const bool mot_apres = caractere_de_mot(bas.char32At(0));
    ASSERT_EQ(estimer_valeur(utf8(c) + "vélo"), mot_avant ? 30 : 500) << std::hex << c;
    ASSERT_EQ(estimer_valeur("VÉLO" + utf8(c)), mot_apres ? 30 : 500) << std::hex << c;
  }
}

}  // namespace
}  // namespace ludavia::analysis
