#include "base/unicode.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf.h>

#include <string>
#include <string_view>

namespace ludavia::base {
namespace {

TEST(Unicode, EtapesPartagees) {
  EXPECT_EQ(minuscules("VÉLO Électrique ÎLE"), "vélo électrique île");
  EXPECT_EQ(minuscules("İ"), "i\xcc\x87") << "full mapping, no Turkish rule";
  EXPECT_EQ(minuscules("ΣΑΣ"), "σας") << "final sigma";
  EXPECT_EQ(sans_marques(nfd("été à Noël")), "ete a Noel");
  EXPECT_EQ(nfkd("ﬁ１"), "fi1");
  EXPECT_EQ(normalise_simple("Île-de-France"), "ile-de-france");
  EXPECT_EQ(normalise_simple("Œuvre ½ SAINT-ÉTIENNE"), "uvre 12 saint-etienne");
  EXPECT_EQ(normalise_simple("\xff"), "");
}

}  // namespace
}  // namespace ludavia::base

namespace ludavia::base {
namespace {

// The table-driven normalise_simple gives what its definition gives: NFKD of the whole text,
// non-ASCII dropped, lower case. Every code point below U+3100 and a sample above, each between
// ASCII letters, plus combining sequences and broken UTF-8.
TEST(Unicode, NormalisationSimpleParTableEgaleALaDefinition) {
  auto definition = [](std::string_view texte) {
    std::string ascii;
    for (char c : nfkd(texte))
      if (static_cast<unsigned char>(c) < 0x80)
        ascii += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ascii;
  };
  auto utf8 = [](char32_t c) {
    std::string s;
    icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(s);
    return s;
  };
  for (char32_t c = 0x80; c < 0x110000; c += (c < 0x3100 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string texte = "Ab" + utf8(c) + "Cd" + utf8(c);
    ASSERT_EQ(normalise_simple(texte), definition(texte)) << std::hex << static_cast<unsigned>(c);
  }
  for (const char* texte :
       {"E\xcc\x81t\xc3\xa9", "\xc3\x28", "\xe2\x82", "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{",
        "\xef\xbc\xa1\xef\xbc\xa2 \xe2\x85\xab \xc3\x9f \xef\xac\x81"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(normalise_simple(texte), definition(texte));
  }
}

}  // namespace
}  // namespace ludavia::base

namespace ludavia::base {
namespace {

std::string utf8_de(UChar32 c) {
  std::string s;
  icu::UnicodeString(c).toUTF8String(s);
  return s;
}

std::string minuscules_ajoutees(std::string_view texte) {
  std::string sortie = "début ";
  ajouter_minuscules(texte, sortie);
  EXPECT_TRUE(sortie.starts_with("début ")) << "appended, what was there kept";
  return sortie.substr(std::string_view("début ").size());
}

// The lower case read from the table is ICU's full mapping of the whole text: every code point
// between ASCII and beside itself (runs of ASCII long and short, so that both the eight-byte and
// the byte-by-byte paths meet it).
TEST(Unicode, MinusculesParTableEgalesAIcu) {
  // Beyond the first two planes, no character has a case: a sample is enough there.
  for (UChar32 c = 0x80; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 7)) {
    if (U_IS_SURROGATE(c)) continue;
    const std::string x = utf8_de(c);
    for (const std::string& texte :
         {"AB" + x + "Cd" + x, "ABCDEFGHIJ" + x + "KLMNOPQRSTUVWXYZ@[`{" + x + x})
      ASSERT_EQ(minuscules_ajoutees(texte), minuscules(texte)) << std::hex << c;
  }
}

TEST(Unicode, MinusculesParTableSelonLeContexte) {
  for (const char* texte :
       {// Final and medial sigma, alone, at the edges, between marks and other scripts.
        "ΣΑΣ", "Σ", "ΑΣ ΟΔΟΣ.", "ΑΣ\u0301Α", "ΑΣ\u0301", "aΣb", "ΟΔΟΣ ΣΟΦΟΣ ΣΑΣ",
        // Dotted capital I and ligatures, Cherokee and Georgian capitals.
        "İSTANBUL İi", "ﬁ ǅ ǄEMAL", "\u13A0\u13F5 \u1C90",
        // Byte sequences that are not UTF-8, ASCII of every kind.
        "\xC1\x81"
        "ABC",
        "\xE0\x80\x81"
        "DEF",
        "\xED\xA0\x80"
        "G",
        "\xE2\x82"
        "HIJKLMNOPQ",
        "\xC3\xC3\xA9TUDE",
        "\x80\xBF"
        "abcd"
        "\xF4\x90\x80\x80"
        "E",
        "ABCD\xF0\x9F\x98", "\xFE\xFFVELO\xC3", "@AZ[`az{\x7f\x01"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(minuscules_ajoutees(texte), minuscules(texte));
  }
  EXPECT_EQ(minuscules_ajoutees(std::string("AB\0CD", 5)), std::string("ab\0cd", 5));
  EXPECT_EQ(minuscules_ajoutees(""), "");
}

// The machine's default locale never reaches the mapping: under a Turkish one, I still gives i.
TEST(Unicode, MinusculesSansLaLangueDeLaMachine) {
  UErrorCode erreur = U_ZERO_ERROR;
  const icu::Locale avant = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("tr", "TR"), erreur);
  ASSERT_TRUE(U_SUCCESS(erreur));
  // Read from the table, then through ICU whole (the sigma sends it there).
  const std::string par_table = minuscules_ajoutees("ILE İLE"),
                    par_icu = minuscules_ajoutees("ILE İLE ΣΑΣ"),
                    normalise = normalise_simple("ILE İLE");
  icu::Locale::setDefault(avant, erreur);
  EXPECT_EQ(par_table, "ile i\xcc\x87le");
  EXPECT_EQ(par_icu, "ile i\xcc\x87le σας");
  EXPECT_EQ(normalise, "ile ile");
}

}  // namespace
}  // namespace ludavia::base
