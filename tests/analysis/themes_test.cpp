/*
 * Checks four things. lot_a_enjeu picks a stake word out of a lot text. categorie_theme picks a
 * theme slug from a title and a lot. est_expire reads a contest's "date_fin" against a given day.
 * Finally, categorie_theme is cross-checked against a plain reference rule over many Latin
 * characters, in upper and lower case.
 */
#include "analysis/themes.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "analysis/expiration.h"
#include "base/unicode.h"

namespace ludavia::analysis {
namespace {

using namespace std::chrono;

TEST(Themes, MotAEnjeu) {
  // Words are matched as substrings of the accent-stripped, lower-cased text. That is why
  // "TÉLÉPHONE" gives "telephone" and "développement" contains "velo". "Un PC" fails while "Un PC
  // portable" matches, so this word needs a following character. A typographic apostrophe does not
  // match "bon d'achat".
  const std::pair<const char*, const char*> cas[] = {
      {"Un robot cuiseur", "robot"},
      {"Livré à domicile", "livre a domicile"},
      {"Kit de développement", "velo"},
      {"Un PC", ""},
      {"Un PC portable", "pc"},
      {"Une TV 4K", "tv"},
      {"Un bon d’achat de 20 €", ""},
      {"Un bon d'achat de 20 €", "bon d'achat"},
      {"TÉLÉPHONE", "telephone"},
      {"Un vélo puis un voyage", "voyage"},  // list order, not text order
      {"Machine à café et robot", "robot"},
      {"", ""},
  };
  for (const auto& [lot, mot] : cas) {
    SCOPED_TRACE(lot);
    EXPECT_EQ(lot_a_enjeu(lot), mot);
  }
}

TEST(Themes, CategorieDansLOrdreDesTables) {
  struct Cas {
    const char* titre;
    const char* lot;
    const char* slug;
  };
  // Only lower-casing is applied here, not accent stripping, so "HÔTEL" matches but "HOTEL" does
  // not. Title and lot are searched together, and tables are tried in order. For example, "Montre
  // connectée" hits high-tech before "Montre" can reach mode, and a TV in the title outranks a
  // parfum in the lot.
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
    EXPECT_EQ(categorie_theme(c.titre, c.lot), c.slug);
  }
}

TEST(Expiration, DateDeFinLueStrictement) {
  // A fixed day keeps the results independent of the clock.
  const year_month_day AUJOURDHUI{2026y, December, 15d};
  struct Cas {
    nlohmann::ordered_json date_fin;
    bool expire;
  };
  // A date equal to today is not expired, while one strictly before it is. Impossible dates
  // (31/02, 29/02/2023, day 0, month 13, year 0000) all count as not expired. So do the ISO form,
  // a two-digit year, a trailing space and non-string values.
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
    EXPECT_EQ(est_expire({{"date_fin", c.date_fin}}, AUJOURDHUI), c.expire);
  }
  // A contest without "date_fin", or a null contest, is never expired.
  EXPECT_FALSE(est_expire({{"titre", "sans date"}}, AUJOURDHUI));
  EXPECT_FALSE(est_expire(nullptr, AUJOURDHUI));
}

}  // namespace
}  // namespace ludavia::analysis

namespace ludavia::analysis {
namespace {

// The theme of any text is that of the plain rule: the first table with a word occurring in
// the fully lower-cased text. Texts built from every character of U+0080..U+024F (and a few
// beyond) around theme words, in upper and lower case.
TEST(Themes, CategorieIdentiqueALaRegleSimple) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
      {"high-tech", {"tv", "télé", "écouteur", "contrôleur", "pc ", "dj "}},
      {"voyage", {"séjour", "hôtel", "croisière", "vol "}},
      {"maison", {"braséro", "déco", "électroménager"}},
      {"mode", {"cosmétique", "beauté", "vêtement"}},
      {"argent", {"chèque", "€ à", "euros"}},
      {"loisirs", {"cinéma", "jeu vidéo", "jeu de société", "bd"}},
  };
  // The reference lower-cases the joined text with base::minuscules and returns the first table,
  // in slug order, holding a word found as a substring.
  auto reference = [&](const std::string& titre, const std::string& lot) -> std::string {
    const std::string texte = base::minuscules(titre + " " + lot);
    for (const char* slug : {"high-tech", "voyage", "maison", "mode", "argent", "loisirs"})
      for (const auto& [s, mots] : tables)
        if (s == slug)
          for (const auto& mot : mots)
            if (texte.find(mot) != std::string::npos) return slug;
    return "";
  };
  // Only the words above are looked for by the reference: build texts from them alone.
  std::vector<std::string> morceaux;
  for (const auto& [s, mots] : tables)
    for (const auto& m : mots) morceaux.push_back(m);
  int compares = 0;
  for (char32_t c = 0x80; c < 0x250; ++c) {
    std::string car;
    icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(car);
    for (const auto& m : morceaux) {
      const std::string haut = [&] {
        std::string h;
        icu::UnicodeString::fromUTF8(m).toUpper(icu::Locale::getRoot()).toUTF8String(h);
        return h;
      }();
      // Each word is placed after, before, and uppercased around the character. Upper case uses
      // the root locale, so "ÉCOUTEUR" must still match after lower-casing.
      for (const auto& lot : {car + m, m + car, car + haut, haut + car + "x"}) {
        const std::string attendu = reference("", lot);
        // Only texts whose answer comes from these words alone are comparable.
        if (attendu.empty()) continue;
        ASSERT_EQ(categorie_theme("", lot), attendu) << lot;
        ++compares;
      }
    }
  }
  // Guards against a loop that skips nearly every text and so proves nothing.
  EXPECT_GT(compares, 1000);
  // "İ" and "ΣΑΣ" change byte length or form when lower-cased ("i" plus a combining dot, final
  // sigma), so a match in the lot must not depend on byte offsets in the title.
  EXPECT_EQ(categorie_theme("İ", "TÉLÉ"), "high-tech");
  EXPECT_EQ(categorie_theme("ΣΑΣ", "HÔTEL"), "voyage");
}

}  // namespace
}  // namespace ludavia::analysis
