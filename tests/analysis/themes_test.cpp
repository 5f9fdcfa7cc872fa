#include "analysis/themes.h"

#include <gtest/gtest.h>

#include "analysis/expiration.h"

namespace ludavia::analysis {
namespace {

using namespace std::chrono;

TEST(Themes, MotAEnjeu) {
  const std::pair<const char*, const char*> cas[] = {
      {"Un robot cuiseur", "robot"},    {"Livré à domicile", "livre a domicile"},
      {"Kit de développement", "velo"}, {"Un PC", ""},
      {"Un PC portable", "pc"},         {"Une TV 4K", "tv"},
      {"Un bon d’achat de 20 €", ""},   {"Un bon d'achat de 20 €", "bon d'achat"},
      {"TÉLÉPHONE", "telephone"},       {"", ""},
  };
  for (const auto& [lot, mot] : cas) {
    SCOPED_TRACE(lot);
    EXPECT_EQ(_lot_a_enjeu(lot), mot);
  }
}

TEST(Themes, CategorieDansLOrdreDesTables) {
  struct Cas {
    const char* titre;
    const char* lot;
    const char* slug;
  };
  const Cas cas[] = {
      {"Découvrez notre nouveau parfum", "", "maison"},
      {"", "besoin", "mode"},
      {"Billets de concert", "", "voyage"},
      {"", "Montre connectée", "high-tech"},
      {"", "Montre", "mode"},
      {"", "100 € à gagner", "argent"},
      {"", "HOTEL", ""},
      {"", "Hôtel", "voyage"},
      {"", "HÔTEL", "voyage"},
      {"Un roman", "", "loisirs"},
      {"Une TV", "et un parfum", "high-tech"},
      {"", "", ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.titre) + " | " + c.lot);
    EXPECT_EQ(_categorie_theme(c.titre, c.lot), c.slug);
  }
}

TEST(Expiration, DateDeFinLueStrictement) {
  const year_month_day AUJOURDHUI{2026y, December, 15d};
  struct Cas {
    nlohmann::ordered_json date_fin;
    bool expire;
  };
  const Cas cas[] = {
      {"15/12/2026", false},  {"14/12/2026", true},  {"1/2/2020", true},
      {" 1/2/2020", true},    {"01/02/2020", true},  {"16/12/2026", false},
      {"2020-02-01", false},  {"31/02/2020", false}, {"29/02/2024", true},
      {"29/02/2023", false},  {"01/02/20", false},   {"01/02/2020 ", false},
      {" 01/02/2020", false}, {"1/ 2/2020", false},  {"0/2/2020", false},
      {"1/13/2020", false},   {"", false},           {nullptr, false},
      {20200201, false},      {"1/2/0000", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.date_fin.dump());
    EXPECT_EQ(_est_expire({{"date_fin", c.date_fin}}, AUJOURDHUI), c.expire);
  }
  EXPECT_FALSE(_est_expire({{"titre", "sans date"}}, AUJOURDHUI));
  EXPECT_FALSE(_est_expire(nullptr, AUJOURDHUI));
}

}  // namespace
}  // namespace ludavia::analysis
