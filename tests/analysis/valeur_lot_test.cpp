/*
 * Checks valeur_lot, which reads the largest declared euro amount in a lot text. When no amount is
 * found, it falls back either to an estimate (30 by default, 90 for a "coffret gourmand", 500 when
 * a vélo is named) or to 0 when estimation is turned off. Each CasValeur gives both expected
 * results, and the default argument must match estimation on.
 */
#include "analysis/valeur_lot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ludavia::analysis {
namespace {

struct CasValeur {
  std::string lot;
  std::int64_t avec_estimation;
  std::int64_t sans_estimation;
};

TEST(ValeurLot, MontantDeclare) {
  // Spaces of any Unicode kind join thousands ("1 200" gives 1200), but "1.200" reads only 200.
  // Only "€" or a case-insensitive "euro" after the number counts, so "EUR" and "€ 100" give
  // nothing. Zero is no amount. Full-width and Arabic-Indic digits are read, and invalid bytes are
  // skipped.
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

// Only a JSON string is read. Null, a number, an array, an object and a boolean all give 30 with
// estimation and 0 without. estimer_valeur prices a barbecue at 450.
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

}  // namespace
}  // namespace ludavia::analysis
