#include "analysis/index_des_mots.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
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

// The message of the index's refusal of these lines, empty when it accepts them.
std::string refus(const std::vector<std::vector<std::string>>& lignes) {
  try {
    const IndexDesMots index(lignes);
    return {};
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
}

// A keyword that does not begin and end with a word character is refused when the index is
// built, wherever it stands in the lines, with a message that names it.
TEST(IndexDesMots, RefuseUnMotCleSansCaractereDeMotAUnBout) {
  EXPECT_EQ(refus({{"vin"}, {"cave", "œnologie"}}),
            "Mot-clé « œnologie » refusé : il doit commencer et finir par une lettre de a à z, un "
            "chiffre ou un caractère de U+00E0 à U+00FF (à, é, ç…).");
  // Empty; a space, a hyphen, an apostrophe, an underscore or a combining mark at an end; an
  // upper-case letter, œ, a digit of another script or a byte that is no UTF-8 at an end.
  const std::vector<std::string> refuses = {
      "",           " vélo",      "vélo ", "-vélo",    "week-end-", "l'",
      "velo’",      "_velo",      "Vélo",  "vélO",     "É",         "cœ",
      "\u0301velo", "velo\u0301", "\xC3",  "\xA9velo", "velo\xC3",  "\U0001D7D7velo"};
  for (const std::string& mot : refuses) {
    SCOPED_TRACE(mot);
    EXPECT_NE(refus({{mot}}).find("Mot-clé « " + mot + " » refusé"), std::string::npos);
    EXPECT_NE(refus({{"vélo"}, {"vin", mot}}).find("« " + mot + " »"), std::string::npos);
  }
  // Word characters at both ends, one or two bytes long, whatever lies between them.
  EXPECT_EQ(refus({{"a", "à", "ÿ", "÷", "4k", "l'été", "week-end", "c\u0327a", "b\xC3z"}}), "");
}

// The index against the lines tried one after the other with the plain matcher, on texts drawn
// from pieces of keywords and neighbours. The lines hold what the price table does not: keywords
// of one character, of one or two bytes, at both ends; the same first word in several lines, in
// either order of priority; a keyword that holds another of a later line.
TEST(IndexDesMots, CommeLesLignesUneAUne) {
  const std::vector<std::vector<std::string>> lignes = {
      {"jeu de société", "4k"}, {"jeu", "à"},
      {"été", "l'été indien"},  {"a", "ÿ"},
      {"jeu vidéo", "÷"},       {"été indien", "écran plat"}};
  const IndexDesMots index(lignes);
  std::vector<MotsEntiers> une_a_une;
  for (const auto& ligne : lignes) une_a_une.emplace_back(ligne);
  const std::vector<std::string> morceaux = {
      "jeu", " ", "de",    "société", "vidéo", "4k", "4", "k", "à", "a", "été",    "l'", "indien",
      "ÿ",   "÷", "écran", "plat",    "-",     "'",  "é", "E", "œ", "x", "\u0301", "’",  "  "};
  std::uint64_t etat = 2026;
  std::size_t trouves = 0;
  for (int n = 0; n < 40000; ++n) {
    std::string texte;
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    const int longueur = 1 + static_cast<int>((etat >> 33) % 10);
    for (int k = 0; k < longueur; ++k) {
      etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
      texte += morceaux[(etat >> 33) % morceaux.size()];
    }
    const std::size_t attendue = essais::premiere_ligne_une_a_une(une_a_une, texte);
    ASSERT_EQ(index.premiere_ligne(texte), attendue) << texte;
    if (attendue < lignes.size()) ++trouves;
  }
  // Both answers are met often: texts with a keyword and texts without.
  EXPECT_GT(trouves, 4000u);
  EXPECT_LT(trouves, 36000u);
}

}  // namespace
}  // namespace ludavia::analysis
