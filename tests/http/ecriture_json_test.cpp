/*
 * Checks that ecrire_json yields exactly the bytes of nlohmann's compact dump, with invalid UTF-8
 * replaced. It runs on hand-picked edge cases, on 20000 seeded random documents and on nested
 * documents around base::PROFONDEUR_MAX_JSON, where one level beyond the limit must throw
 * std::length_error.
 */
#include "http/ecriture_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "base/lecture_json.h"
#include "json_hasard.h"

namespace ludavia::http {
namespace {

using Document = nlohmann::ordered_json;

// Indent -1 gives the compact form, ensure_ascii false keeps non-ASCII as raw UTF-8, and the
// replace handler writes U+FFFD for invalid bytes instead of throwing. Document is ordered_json,
// so members keep their insertion order.
std::string par_nlohmann(const Document& d) {
  return d.dump(-1, ' ', false, Document::error_handler_t::replace);
}

TEST(EcritureJson, CommeNlohmannSurLesCasLimites) {
  const Document cas[] = {
      Document::parse(R"({"lignes":[{"id":1,"titre":"Vélo \"pro\" <b>","valeur":1500,)"
                      R"("valeur_estimee":false,"lieu":null}],"erreur":null})"),
      Document::object(),
      Document::array(),
      Document::parse(R"([{},[],"",[[]],{"":{}}])"),
      // Every control character, DEL, backslash, quote, slash, accents and emoji.
      [] {
        std::string t;
        // Appends all 32 control characters, 0x00 through 0x1f.
        for (int c = 0; c < 0x20; ++c) t += static_cast<char>(c);
        return Document(t + "\x7f\\\"/é€🚲");
      }(),
      // Bytes that are not UTF-8, in values and in member names.
      Document("a\xe9z"),
      Document("\x80"),
      Document("fin tronquée \xe2\x82"),
      Document("\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xff"),
      Document::object({{"cl\xe9", "v\xe9"}}),
      // Numbers at their edges, and decimals nlohmann writes its own way.
      Document(std::numeric_limits<std::int64_t>::min()),
      Document(std::numeric_limits<std::uint64_t>::max()),
      Document(-0.0),
      Document(1.0),
      Document(0.1),
      Document(1e300),
      Document(5e-324),
      Document(std::nan("")),
      Document(std::numeric_limits<double>::infinity()),
      Document(true),
      Document(nullptr),
  };
  for (const auto& d : cas) EXPECT_EQ(ecrire_json(d), par_nlohmann(d)) << par_nlohmann(d);
}

TEST(EcritureJson, CommeNlohmannSurDesDocumentsAuHasard) {
  // A fixed seed makes the 20000 documents the same on every run.
  std::mt19937_64 hasard(15122026);
  for (int i = 0; i < 20000; ++i) {
    const Document d = test::document_au_hasard(hasard, 4, i % 2 == 0);
    // ASSERT stops at the first mismatch and prints nlohmann's output for it.
    ASSERT_EQ(ecrire_json(d), par_nlohmann(d)) << par_nlohmann(d);
  }
}

TEST(EcritureJson, ImbricationBornee) {
  // Wraps the value 1 in alternating containers, an object {"a": ...} on even steps and an array
  // on odd ones; for example, two levels give [{"a":1}].
  auto imbrique = [](int niveaux) {
    Document d = 1;
    for (int i = 0; i < niveaux; ++i) {
      Document conteneur = i % 2 ? Document::array() : Document::object();
      if (i % 2)
        conteneur.push_back(std::move(d));
      else
        conteneur["a"] = std::move(d);
      d = std::move(conteneur);
    }
    return d;
  };
  const Document a_la_limite = imbrique(base::PROFONDEUR_MAX_JSON);
  EXPECT_EQ(ecrire_json(a_la_limite), par_nlohmann(a_la_limite));
  // Both one level past the limit and a far deeper document throw length_error instead of
  // producing output.
  for (const int niveaux : {base::PROFONDEUR_MAX_JSON + 1, 100000})
    EXPECT_THROW(ecrire_json(imbrique(niveaux)), std::length_error) << niveaux;
}

}  // namespace
}  // namespace ludavia::http
