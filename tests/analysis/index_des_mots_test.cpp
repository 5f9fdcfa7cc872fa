#include "analysis/index_des_mots.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/prix_standard.h"
#include "reference_valeur_lot.h"

namespace ludavia::analysis {
namespace {

using essais::caractere_de_mot;
using essais::hors_surrogats;
using essais::MotsEntiers;
using essais::utf8;

TEST(MotsEntiersDeReference, MotEntierSurTousLesPointsDeCode) {
  const MotsEntiers velo({"vélo"});
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!hors_surrogats(c)) continue;
    const std::string voisin = utf8(c);
    ASSERT_EQ(velo.trouve(voisin + "vélo"), !caractere_de_mot(c)) << std::hex << c;
    ASSERT_EQ(velo.trouve("vélo" + voisin), !caractere_de_mot(c)) << std::hex << c;
  }
}

// The matcher against the pattern it stands for, run by ICU on the same texts.
TEST(MotsEntiersDeReference, MotEntierCommeLeMotif) {
  const std::vector<std::string> voisins = {"",  " ", "a", "z",      "A", "Z",    "0",    "9",
                                            "_", "-", "'", "’",      "à", "ÿ",    "÷",    "ß",
                                            "À", "œ", "é", "\u0301", "s", "vélo", "vélo "};
  for (std::size_t ligne = 0; ligne < PRIX_STANDARD.size(); ++ligne) {
    icu::UnicodeString motif("(?<![a-z\\u00e0-\\u00ff0-9])(?:");
    for (std::size_t i = 0; i < PRIX_STANDARD[ligne].mots.size(); ++i) {
      if (i) motif.append(u'|');
      motif.append(u"\\Q")
          .append(icu::UnicodeString::fromUTF8(PRIX_STANDARD[ligne].mots[i]))
          .append(u"\\E");
    }
    motif.append(u")(?![a-z\\u00e0-\\u00ff0-9])");
    UErrorCode erreur = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> reference(
        icu::RegexPattern::compile(motif, 0, erreur));
    ASSERT_TRUE(U_SUCCESS(erreur));
    for (const auto& mot : PRIX_STANDARD[ligne].mots)
      for (const auto& gauche : voisins)
        for (const auto& droite : voisins) {
          const std::string texte = gauche + mot + droite + " " + mot + gauche;
          SCOPED_TRACE(texte);
          const auto u = icu::UnicodeString::fromUTF8(texte);
          const std::unique_ptr<icu::RegexMatcher> recherche(reference->matcher(u, erreur));
          ASSERT_TRUE(U_SUCCESS(erreur));
          EXPECT_EQ(essais::lignes_des_prix()[ligne].trouve(texte), recherche->find());
        }
  }
}

}  // namespace
}  // namespace ludavia::analysis
