#include "analysis/valeur_lot.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace ludavia::analysis {
namespace {

std::string utf8(UChar32 c) {
  std::string sortie;
  icu::UnicodeString(c).toUTF8String(sortie);
  return sortie;
}

bool hors_surrogats(UChar32 c) { return c < 0xD800 || c > 0xDFFF; }

struct CasValeur {
  std::string lot;
  std::int64_t avec_estimation;
  std::int64_t sans_estimation;
};

TEST(ValeurLot, MontantDeclare) {
  const std::vector<CasValeur> cas = {
      {"", 30, 0},
      {"Un vélo électrique d'une valeur de 1 299 €", 1299, 1299},
      // The 3 is not followed by a currency; "2 000" is one amount.
      {"Gagnez 3 x 2 000 €", 2000, 2000},
      {"1 500 € ou 2 x 300 euros", 1500, 1500},
      {"2 x 300 euros ou 1 500 €", 1500, 1500},
      {"Lot de 10 places (12 €, total 120 €)", 120, 120},
      {"10 € 20 €", 20, 20},
      {"1\u202F200 €", 1200, 1200},
      {"1\u00A0200\u00A0€", 1200, 1200},
      {"1 200\u202F€", 1200, 1200},
      {"50\t\n\r\f\v€", 50, 50},
      {"50\x1C\x1D\x1E\x1F€", 50, 50},
      {"50\u0085\u2028\u2029\u3000€", 50, 50},
      // A zero-width space is no whitespace: it cuts the amount from its currency.
      {"50\u200B€", 30, 0},
      {"5\u200B0 €", 30, 0},
      {"1.200 €", 200, 200},
      {"1,5 million d'euros", 30, 0},
      {"0 €", 30, 0},
      {"0 € pour un vélo", 500, 0},
      {"3 Européens", 3, 3},
      {"5 EUROS", 5, 5},
      {"7 eUrO", 7, 7},
      {"100 EUR", 30, 0},
      {"€ 100", 30, 0},
      {"9999999999 €", 9999999999, 9999999999},
      // The run holds at most ten characters: the first readable match starts one digit later.
      {"12345678901 €", 2345678901, 2345678901},
      {"1 000 000 000 €", 30, 0},
      {"１ ０００ €", 1000, 1000},
      {"٣٠٠ يورو أو ٥٠٠ €", 500, 500},
      {"1٢3 €", 123, 123},
      {"\xff 10 € \xfe", 10, 10},
      {"\xff\xfe", 30, 0},
      {"Un coffret gourmand", 90, 0},
  };
  for (const auto& [lot, avec, sans] : cas) {
    SCOPED_TRACE(lot);
    EXPECT_EQ(valeur_lot(lot), avec);
    EXPECT_EQ(valeur_lot(lot, true), avec);
    EXPECT_EQ(valeur_lot(lot, false), sans);
  }
}

TEST(ValeurLot, ChampJson) {
  using Json = nlohmann::ordered_json;
  const Json concours = {{"lot", "Un vélo de 250 €"}, {"reponses", nullptr}, {"id", 12}};
  EXPECT_EQ(valeur_lot(concours["lot"]), 250);
  const std::vector<Json> vides = {Json(), Json(12000), Json::array({"1 000 €"}),
                                   Json::object({{"lot", "1 000 €"}}), Json(true)};
  for (const auto& vide : vides) {
    SCOPED_TRACE(vide.dump());
    EXPECT_EQ(valeur_lot(vide), 30);
    EXPECT_EQ(valeur_lot(vide, false), 0);
    EXPECT_EQ(estimer_valeur(vide), 30);
  }
  EXPECT_EQ(estimer_valeur(Json("Un barbecue")), 450);
}

// Whitespace of the amount rule: ASCII space, tab, LF, CR, FF, VT, U+001C..U+001F, U+0085 and
// every space, line or paragraph separator.
bool espace_attendu(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85) return true;
  const auto categorie = u_charType(c);
  return categorie == U_SPACE_SEPARATOR || categorie == U_LINE_SEPARATOR ||
         categorie == U_PARAGRAPH_SEPARATOR;
}

TEST(ValeurLot, EspacesEtChiffresDeTousLesPointsDeCode) {
  UErrorCode erreur = U_ZERO_ERROR;
  const std::unique_ptr<icu::RegexMatcher> recherche(
      RE_EUROS.matcher(icu::UnicodeString(), erreur));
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
TEST(ValeurLot, MontantAvecChaquePointDeCode) {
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

// The largest amount as the pattern itself finds it, run by ICU.
std::int64_t montant_selon_le_motif(const std::string& texte) {
  UErrorCode erreur = U_ZERO_ERROR;
  const auto u = icu::UnicodeString::fromUTF8(texte);
  const std::unique_ptr<icu::RegexMatcher> recherche(RE_EUROS.matcher(u, erreur));
  std::int64_t plus_grand = 0;
  while (recherche->find(erreur)) {
    std::int64_t nombre = 0;
    for (int32_t i = recherche->start(1, erreur); i < recherche->end(1, erreur);) {
      const UChar32 c = u.char32At(i);
      if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) nombre = nombre * 10 + u_charDigitValue(c);
      i += U16_LENGTH(c);
    }
    plus_grand = std::max(plus_grand, nombre);
  }
  EXPECT_TRUE(U_SUCCESS(erreur));
  return plus_grand;
}

// Texts drawn from pieces that stress the pattern: digits of several scripts and planes, every
// kind of whitespace, the currency in any case and cut short, neighbours that end a run, long
// runs that exceed ten characters, and bytes that are not UTF-8.
TEST(ValeurLot, MontantCommeLeMotif) {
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
    ASSERT_EQ(valeur_lot(texte, false), montant_selon_le_motif(texte)) << texte;
  }
}

TEST(ValeurLot, ChiffresLusParLeurValeur) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) continue;
    SCOPED_TRACE(c);
    const std::string texte = "9" + utf8(c) + utf8(c) + " €";
    const std::int64_t d = u_charDigitValue(c);
    EXPECT_EQ(valeur_lot(texte, false), 900 + d * 10 + d);
  }
}

// Texts without "€" or "euro" are never handed to the pattern; that is only sound while no
// other character folds to one of the currency's letters.
TEST(ValeurLot, SeulsLesLettresAsciiSeReplientSurLaDevise) {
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

struct CasEstimation {
  std::string texte;
  std::int64_t valeur;
};

TEST(ValeurLot, Estimation) {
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

// Word characters: a to z, 0 to 9 and U+00E0..U+00FF; every other code point is a boundary.
bool caractere_de_mot(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0xE0 && c <= 0xFF);
}

TEST(ValeurLot, MotEntierSurTousLesPointsDeCode) {
  const MotsEntiers velo({"vélo"});
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!hors_surrogats(c)) continue;
    const std::string voisin = utf8(c);
    ASSERT_EQ(velo.trouve(voisin + "vélo"), !caractere_de_mot(c)) << std::hex << c;
    ASSERT_EQ(velo.trouve("vélo" + voisin), !caractere_de_mot(c)) << std::hex << c;
  }
}

// The matcher against the pattern it stands for, run by ICU on the same texts.
TEST(ValeurLot, MotEntierCommeLeMotif) {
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
          EXPECT_EQ(PRIX_STANDARD_RE[ligne].trouve(texte), recherche->find());
        }
  }
}

// The estimate is the price of the first row whose matcher finds the lower-cased text, on
// texts that put keywords of any two rows side by side, glued or apart.
TEST(ValeurLot, EstimationCommeLesLignesDansLOrdre) {
  std::vector<std::string> mots;
  for (const auto& ligne : PRIX_STANDARD)
    for (const auto& mot : ligne.mots) mots.push_back(mot);
  const std::vector<std::string> jointures = {" ", "", "-", "é", "s ", "’", " X"};
  for (const auto& premier : mots)
    for (const auto& second : mots)
      for (const auto& jointure : jointures) {
        const std::string texte = "Le " + premier + jointure + second;
        const std::string bas = base::minuscules(texte);
        std::int64_t attendu = 30;
        for (std::size_t i = 0; i < PRIX_STANDARD.size(); ++i)
          if (PRIX_STANDARD_RE[i].trouve(bas)) {
            attendu = PRIX_STANDARD[i].prix;
            break;
          }
        ASSERT_EQ(estimer_valeur(texte), attendu) << texte;
      }
}

// Lower-casing comes before the word test, for the neighbours on both sides.
TEST(ValeurLot, EstimationApresMinusculesDeTousLesPointsDeCode) {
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
