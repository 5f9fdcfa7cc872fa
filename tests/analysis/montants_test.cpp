#include "analysis/montants.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/valeur_lot.h"
#include "reference_valeur_lot.h"

namespace ludavia::analysis {
namespace {

using essais::hors_surrogats;
using essais::utf8;

// Whitespace of the amount rule: ASCII space, tab, LF, CR, FF, VT, U+001C..U+001F, U+0085 and
// every space, line or paragraph separator.
bool espace_attendu(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85) return true;
  const auto categorie = u_charType(c);
  return categorie == U_SPACE_SEPARATOR || categorie == U_LINE_SEPARATOR ||
         categorie == U_PARAGRAPH_SEPARATOR;
}

TEST(Montants, EspacesEtChiffresDeTousLesPointsDeCode) {
  UErrorCode erreur = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> recherche(
      essais::motif_montant().matcher(icu::UnicodeString(), erreur));
  ASSERT_TRUE(U_SUCCESS(erreur));
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!hors_surrogats(c)) continue;
    const bool chiffre = u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
    // Inside the run after a first digit, and between the run and the currency; the whole
    // text must match, so that "1€€" does not count.
    icu::UnicodeString dans_la_suite("1");
    dans_la_suite.append(c).append(u"€");
    recherche->reset(dans_la_suite);
    ASSERT_EQ(recherche->matches(erreur), chiffre || espace_attendu(c)) << std::hex << c;
    icu::UnicodeString avant_devise("1 ");
    avant_devise.append(c).append(u"€");
    recherche->reset(avant_devise);
    ASSERT_EQ(recherche->matches(erreur), chiffre || espace_attendu(c)) << std::hex << c;
  }
}

// The amount reader against the rule's own words for every code point, inside the digit run
// and between the run and the currency, and as the currency's neighbour.
TEST(Montants, MontantAvecChaquePointDeCode) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!hors_surrogats(c)) continue;
    const bool chiffre = u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
    const std::int64_t d = chiffre ? u_charDigitValue(c) : 0;
    const std::string x = utf8(c);
    // A digit joins the run; whitespace is skipped; anything else ends the run.
    const std::int64_t dans_la_suite = chiffre ? 100 + d * 10 + 2 : (espace_attendu(c) ? 12 : 2);
    ASSERT_EQ(valeur_lot("1" + x + "2 €", false), dans_la_suite) << std::hex << c;
    // € itself is the currency, already there.
    const bool passe = espace_attendu(c) || c == 0x20AC;
    const std::int64_t avant_devise = chiffre ? 120 + d : (passe ? 12 : 0);
    ASSERT_EQ(valeur_lot("12 " + x + "€", false), avant_devise) << std::hex << c;
    const std::int64_t apres_chiffre = chiffre ? 40 + d : (passe ? 4 : 0);
    ASSERT_EQ(valeur_lot("4" + x + "euros" + x, false), apres_chiffre) << std::hex << c;
  }
}

// Texts drawn from pieces that stress the pattern: digits of several scripts and planes, every
// kind of whitespace, the currency in any case and cut short, neighbours that end a run, long
// runs that exceed ten characters, and bytes that are not UTF-8.
TEST(Montants, MontantCommeLeMotif) {
  const std::vector<std::string> morceaux = {
      "1",  "9",    "0",          "7",      "1 000",  "12345678", " ",      "  ",       "\t",
      "\n", "\x1c", "\x1f",       "\u00a0", "\u202f", "\u2028",   "\u3000", "\u0085",   "\u200b",
      "１", "٣",    "\U0001D7D7", "€",      "€€",     "euro",     "EUROS",  "Eur",      "e",
      "o",  "s",    ".",          ",",      "x",      "é",        "\xff",   "\xe2\x82", "ſ"};
  std::uint64_t etat = 2026;
  for (int n = 0; n < 40000; ++n) {
    std::string texte;
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    const int longueur = 1 + static_cast<int>((etat >> 33) % 14);
    for (int k = 0; k < longueur; ++k) {
      etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
      texte += morceaux[(etat >> 33) % morceaux.size()];
    }
    ASSERT_EQ(valeur_lot(texte, false), essais::montant_selon_le_motif(texte)) << texte;
  }
}

// The currency found wherever it stands in a longer text, in any case, and only when whole.
TEST(Montants, DeviseAToutePositionDuTexte) {
  for (std::size_t avant = 0; avant < 24; ++avant)
    for (const std::string devise : {"euro", "EURO", "Euros", "eUrO", "€"}) {
      const std::string texte =
          std::string(avant, 'x') + "7 " + devise + std::string(avant % 9, 'e');
      SCOPED_TRACE(texte);
      EXPECT_EQ(valeur_lot(texte, false), 7);
      EXPECT_EQ(valeur_lot(std::string(avant, 'e') + "7 " + devise, false), 7);
      // Cut short or broken, it is no currency.
      const std::string coupee =
          devise == "€" ? "\xE2\x82" : devise.substr(0, 3) + " " + devise.substr(3);
      EXPECT_EQ(
          valeur_lot(std::string(avant, 'x') + "7 " + coupee + std::string(avant, 'u'), false), 0);
    }
}

TEST(Montants, ChiffresLusParLeurValeur) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) continue;
    SCOPED_TRACE(c);
    const std::string texte = "9" + utf8(c) + utf8(c) + " €";
    const std::int64_t d = u_charDigitValue(c);
    EXPECT_EQ(valeur_lot(texte, false), 900 + d * 10 + d);
  }
}

// Texts without "€" or "euro" are left at a first look, and the currency is read with an ASCII
// fold; that is only sound while no other character folds to one of the currency's letters.
TEST(Montants, SeulsLesLettresAsciiSeReplientSurLaDevise) {
  const std::u16string lettres = u"eurosEUROS€";
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!hors_surrogats(c) ||
        (c < 0x80 && lettres.find(static_cast<char16_t>(c)) != lettres.npos) || c == 0x20AC)
      continue;
    UChar source[2], repli[8];
    int32_t longueur = 0;
    U16_APPEND_UNSAFE(source, longueur, c);
    UErrorCode erreur = U_ZERO_ERROR;
    const int32_t taille = u_strFoldCase(repli, 8, source, longueur, U_FOLD_CASE_DEFAULT, &erreur);
    ASSERT_TRUE(U_SUCCESS(erreur));
    for (int32_t i = 0; i < taille; ++i)
      ASSERT_EQ(std::u16string(u"euro€").find(repli[i]), std::u16string::npos) << std::hex << c;
  }
}

}  // namespace
}  // namespace ludavia::analysis
