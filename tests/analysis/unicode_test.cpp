#include "analysis/unicode.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

namespace ludavia::analysis {
namespace {

TEST(Unicode, EtapesPartagees) {
  EXPECT_EQ(minuscules("VÉLO Électrique ÎLE"), "vélo électrique île");
  EXPECT_EQ(minuscules("İ"), "i\xcc\x87") << "full mapping, no Turkish rule";
  EXPECT_EQ(minuscules("ΣΑΣ"), "σας") << "final sigma";
  EXPECT_EQ(sans_marques(nfd("été à Noël")), "ete a Noel");
  EXPECT_EQ(nfkd("ﬁ１"), "fi1");
  EXPECT_EQ(_normalise_simple("Île-de-France"), "ile-de-france");
  EXPECT_EQ(_normalise_simple("Œuvre ½ SAINT-ÉTIENNE"), "uvre 12 saint-etienne");
  EXPECT_EQ(_normalise_simple("\xff"), "");
}

}  // namespace
}  // namespace ludavia::analysis

namespace ludavia::analysis {
namespace {

// The table-driven _normalise_simple gives what its definition gives: NFKD of the whole text,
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
    ASSERT_EQ(_normalise_simple(texte), definition(texte)) << std::hex << static_cast<unsigned>(c);
  }
  for (const char* texte :
       {"E\xcc\x81t\xc3\xa9", "\xc3\x28", "\xe2\x82", "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{",
        "\xef\xbc\xa1\xef\xbc\xa2 \xe2\x85\xab \xc3\x9f \xef\xac\x81"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(_normalise_simple(texte), definition(texte));
  }
}

}  // namespace
}  // namespace ludavia::analysis
