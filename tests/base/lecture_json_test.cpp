#include "base/lecture_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "documents_identiques.h"
#include "json_hasard.h"

namespace ludavia::base {
namespace {

using Document = nlohmann::ordered_json;

using essais::identiques;

// The number of the error nlohmann gives for `texte` (a parse error, or a number out of range),
// or nothing when it reads it.
std::optional<int> erreur_de_lecture(const std::function<Document()>& lire) {
  try {
    lire();
  } catch (const Document::exception& e) {
    return e.id;
  }
  return std::nullopt;
}

// Reads `texte` both ways: the same document, or the same error from both.
void comparer(const std::string& texte) {
  SCOPED_TRACE(::testing::PrintToString(texte));
  const auto erreur = erreur_de_lecture([&] { return Document::parse(texte); });
  if (erreur) {
    EXPECT_EQ(erreur_de_lecture([&] { return lire_json(texte); }), erreur);
    return;
  }
  Document lu;
  ASSERT_NO_THROW(lu = lire_json(texte));
  EXPECT_TRUE(identiques(lu, Document::parse(texte))) << lu.dump();
}

TEST(LectureJson, CommeNlohmannSurLesCasLimites) {
  const std::string cas[] = {
      R"({"concours":[{"id":1,"titre":"Vélo 🚲","lot":"","url_finale":null}],"total":1})",
      // Numbers: signs, exponents, 64-bit edges and beyond, under- and overflow.
      "[0,-0,-0.0,1.0,1e5,1E+2,-3.25e-3,2.2250738585072014e-308,4.9e-324,-1e-400]",
      "[9223372036854775807,9223372036854775808,-9223372036854775808,18446744073709551615]",
      "[18446744073709551616]",
      "[-9223372036854775809]",
      "[123456789012345678901234567890]",
      "[1e400]",
      "[01]",
      "[1.]",
      "[.5]",
      "[+1]",
      "[1e]",
      "[-]",
      // Texts: escapes, surrogate pairs, a lone surrogate, raw control characters.
      R"(["\u00e9\u20AC\ud83d\ude00\/\b\f\n\r\t\u0000"])",
      R"(["\ud800"])",
      R"(["\udc00"])",
      "[\"a\x01\"]",
      "[\"a\x7f\"]",
      R"(["\x"])",
      R"(["\u12"])",
      // A repeated member name keeps its first place and takes the last value, in small and
      // large objects.
      R"({"a":1,"b":2,"a":3})",
      R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,)"
      R"("k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k2":"deux","k17":17,"k16":null})",
      "\xef\xbb\xbf{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":"
      "8,"
      "\"k9\":9,\"k10\":10,\"k11\":11,\"k12\":12,\"k13\":13,\"k14\":14,\"k15\":15,\"k16\":16,"
      "\"k2\":\"deux\",\"k17\":17,\"k16\":null,\"k1\":[{\"x\":1,\"x\":2}]}",
      // Around the value: a byte order mark, blanks, a second value, nothing at all.
      "\xef\xbb\xbf{\"a\":1}",
      " \t\r\n{} \n",
      "{} {}",
      "[1] x",
      "",
      "   ",
      "nul",
      "[1,]",
      "{\"a\"}",
      "{\"a\":1,}",
      "{1:2}",
  };
  for (const auto& texte : cas) comparer(texte);
}

// Both ways of reading: the fast one, and nlohmann's, which a byte order mark forces.
constexpr std::string_view BOM = "\xef\xbb\xbf";

std::string imbrique(int niveaux) {
  return std::string(niveaux, '[') + "1" + std::string(niveaux, ']');
}

TEST(LectureJson, ImbricationBornee) {
  for (const std::string_view debut : {std::string_view(), BOM}) {
    SCOPED_TRACE(debut.empty() ? "simdjson" : "nlohmann");
    const std::string a_la_limite = std::string(debut) + imbrique(PROFONDEUR_MAX_JSON);
    EXPECT_EQ(lire_json(a_la_limite), Document::parse(a_la_limite));
    comparer(a_la_limite);
    // One level more, deeper than simdjson goes, and far deeper: refused, never recursed into.
    for (const int niveaux : {PROFONDEUR_MAX_JSON + 1, 2000, 100000}) {
      EXPECT_THROW(lire_json(std::string(debut) + imbrique(niveaux)), JsonRefuse) << niveaux;
      const std::string objets = std::string(debut) + [&] {
        std::string t;
        for (int i = 0; i < niveaux; ++i) t += R"({"a":)";
        return t + "1" + std::string(niveaux, '}');
      }();
      EXPECT_THROW(lire_json(objets), JsonRefuse) << niveaux;
    }
    EXPECT_THROW(lire_json(std::string(debut) + imbrique(3), {.profondeur = 2}), JsonRefuse);
  }
}

TEST(LectureJson, GrandsObjetsLusEnTempsLineaire) {
  // 100 000 members, one name repeated at the end: first place, last value, on both ways.
  std::string texte = "{";
  for (int i = 0; i < 100000; ++i)
    texte += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  texte += R"("m5":"fin"})";
  for (const std::string_view debut : {std::string_view(), BOM}) {
    const Document d = lire_json(std::string(debut) + texte);
    ASSERT_EQ(d.size(), 100000u);
    EXPECT_EQ(std::next(d.begin(), 5).key(), "m5");
    EXPECT_EQ(d["m5"], "fin");
    EXPECT_EQ(d["m99999"], 99999);
    // Within a bound on members: refused beyond it, read at it.
    EXPECT_THROW(lire_json(std::string(debut) + texte, {.membres = 99999}), JsonRefuse);
    EXPECT_EQ(lire_json(std::string(debut) + texte, {.membres = 100000}).size(), 100000u);
  }
  // A repeated name does not count twice.
  EXPECT_EQ(lire_json(std::string(R"({"a":1,"a":2})"), {.membres = 1}), Document({{"a", 2}}));
}

TEST(LectureJson, OctetNulRefuse) {
  using namespace std::string_literals;
  for (const std::string& texte : {"{}\0 garbage"s, "[\"a\0b\"]"s, "\0"s, "\xef\xbb\xbf[1,\0 2]"s})
    EXPECT_THROW(lire_json(texte), JsonRefuse) << ::testing::PrintToString(texte);
  // Written as an escape, it is a character like another.
  EXPECT_EQ(lire_json(std::string(R"(["a\u0000b"])"))[0], "a"s + '\0' + "b");
}

TEST(LectureJson, CommeNlohmannSurDesTextesAuHasard) {
  std::mt19937_64 hasard(20261215);
  for (int i = 0; i < 30000; ++i) comparer(test::texte_json_au_hasard(hasard));
  // And the texts nlohmann writes itself, of every kind of value.
  for (int i = 0; i < 5000; ++i)
    comparer(test::document_au_hasard(hasard, 4, false).dump(i % 3 - 1));
}

TEST(LectureJson, Utf8Valide) {
  struct Cas {
    std::string texte;
    bool valide;
  };
  const Cas cas[] = {
      {"", true},
      {"abc", true},
      {"é€🚲", true},
      {"\xe9t\xe9", false},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\xe2\x82", false},
      {"\xf4\x8f\xbf\xbf", true},
  };
  for (const auto& c : cas) EXPECT_EQ(utf8_valide(c.texte), c.valide) << c.texte;
}

}  // namespace
}  // namespace ludavia::base
