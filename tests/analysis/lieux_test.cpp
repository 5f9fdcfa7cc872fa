/*
 * Tests the detection of an in-person place in contest texts, and the place and region tables it
 * relies on. lieu_detecte needs both a phrase from INDICES_SUR_PLACE and a place of
 * VILLES_PAR_REGION, and detecte turns its result into a string pair for comparison.
 * lieu_du_concours and lieu_des_textes are checked to match what lieu_detecte gives on the joined
 * fields. The tests at the end check display formatting with titre_lieu and lieu_avec_region, then
 * the exact layout of both tables.
 */
#include "analysis/lieux.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ludavia::analysis {
namespace {

using Json = nlohmann::ordered_json;
using Paire = std::pair<std::string, std::string>;

// Copies the place and region into strings so that an expected std::optional pair can be compared
// directly.
std::optional<Paire> detecte(std::string_view texte) {
  const auto lieu = lieu_detecte(texte);
  if (!lieu) return std::nullopt;
  return Paire{std::string(lieu->lieu), std::string(lieu->region)};
}

struct CasLieu {
  std::string texte;
  std::optional<Paire> attendu;
};

TEST(LieuDetecte, PresenceEtLieu) {
  // A place alone is not enough: "Concert à Lyon" has no phrase from the table, while "Billets
  // pour Lyon" has one.
  const std::vector<CasLieu> cas = {
      // The order of the table decides, not the order of mention.
      {"2 places pour le concert de Lyon à Paris", Paire{"paris", "Île-de-France"}},
      {"Billets pour Lyon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Concert à Lyon", std::nullopt},
      {"Un week-end à Lyon", std::nullopt},
      {"Retrait uniquement en magasin, Île-de-France", std::nullopt},
      {"Lot à retirer Porte de Versailles", Paire{"versailles", "Île-de-France"}},
      {"Billets pour les Etats-Unis", Paire{"états-unis", "Étranger"}},
      {"Billets pour les États-Unis", Paire{"états-unis", "Étranger"}},
      {"billets pour nimes", Paire{"nîmes", "Occitanie"}},
      {"billets pour Nîmes", Paire{"nîmes", "Occitanie"}},
      // Combining accents and capitals normalise like precomposed ones.
      {"BILLETS POUR NI\xcc\x82MES", Paire{"nîmes", "Occitanie"}},
      {"Sur\xc2\xa0place à Lyon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Sur\xe2\x80\xafplace à Lyon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Billets’pour Lyon", std::nullopt},
      {"Billets\xc2\xa0\xc2\xa0pour Lyon", std::nullopt},
      // Substrings inside longer words count, for the phrase as for the place.
      {"Finalement, 2 places pour le Chrome tour", Paire{"rome", "Étranger"}},
      {"Finalement à Lyon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Billets pour Saint-Pierre (Réunion)", Paire{"saint-pierre (réunion)", "La Réunion"}},
      {"Billets pour Saint-Pierre-et-Miquelon",
       Paire{"saint-pierre-et-miquelon", "Saint-Pierre-et-Miquelon"}},
      {"Billets pour le festival de Saint-Denis de La Réunion",
       Paire{"saint-denis", "Île-de-France"}},
      {"Billets pour La Réunion", Paire{"la réunion", "La Réunion"}},
      // Eight regions list their own name as a place.
      {"Festival en Guadeloupe", Paire{"guadeloupe", "Guadeloupe"}},
      {"Finale à Tahiti", Paire{"tahiti", "Polynésie française"}},
      {"Séjour en présentiel en Polynésie Française",
       Paire{"polynésie française", "Polynésie française"}},
      {"Places pour Nouméa", Paire{"nouméa", "Nouvelle-Calédonie"}},
      {"Places pour Genève", Paire{"genève", "Étranger"}},
      {"Concert de rock à Montréal", Paire{"montréal", "Étranger"}},
      {"Places pour Dubaï", Paire{"dubai", "Étranger"}},
      {"Places pour les Émirats arabes unis", Paire{"émirats arabes unis", "Étranger"}},
      {"Festival à Baugé-en-Anjou", Paire{"baugé-en-anjou", "Pays de la Loire"}},
      {"Presentiel à Besançon", Paire{"besançon", "Bourgogne-Franche-Comté"}},
      {"Concert de Noël à Orléans", Paire{"orléans", "Centre-Val de Loire"}},
      {"Billets pour un match", std::nullopt},
      {"Billets pour la Bretagne", std::nullopt},
      {"", std::nullopt},
      {"Billets pour \xff Paris", Paire{"paris", "Île-de-France"}},
  };
  // Each case shows its text in a failure message, so a mismatch can be traced to its row.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(detecte(c.texte), c.attendu);
  }
}

// Normalisation and overlapping names: a match may start inside another word, and the tests
// require that each name is still found there.
TEST(LieuDetecte, NormalisationEtRecouvrements) {
  const std::vector<CasLieu> cas = {
      // Compatibility forms of all kinds: fullwidth letters, ligature, circled letter.
      {"Billets pour \xef\xbc\xac\xef\xbd\x99\xef\xbd\x8f\xef\xbd\x8e",
       Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"\xef\xac\x81"
       "nale à Lyon",
       Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Billets pour \xe2\x93\x81yon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      // A dropped character joins what stands on both sides of it.
      {"Billets pour Ly\xc2\xadon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Sur pla\xcc\x81"
       "ce à Paris",
       Paire{"paris", "Île-de-France"}},
      // A cut-off sequence does not swallow the ASCII after it.
      {"Billets pour \xe2\x80Lyon", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      // Overlapping names: "nice" begins inside "toulon", "valence" inside "festival".
      {"Places pour Toulonice", Paire{"nice", "Provence-Alpes-Côte d'Azur"}},
      {"Festivalence", Paire{"valence", "Auvergne-Rhône-Alpes"}},
      // The place may come before the phrase.
      {"Lyon, places pour deux", Paire{"lyon", "Auvergne-Rhône-Alpes"}},
      {"Lyon, places", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(detecte(c.texte), c.attendu);
  }
}

// Null and number fields in the record are skipped without failing the detection.
TEST(LieuDetecte, DepuisUnConcours) {
  // The prize text counts here, unlike for the social networks.
  const Json concours = {{"titre", "Gagnez vos places"},
                         {"lot", "2 billets pour Marseille"},
                         {"conditions", nullptr},
                         {"principe", 3}};
  const auto lieu = lieu_du_concours(concours);
  ASSERT_TRUE(lieu);
  EXPECT_EQ(lieu->lieu, "marseille");
  EXPECT_EQ(lieu->region, "Provence-Alpes-Côte d'Azur");
  // Fields are joined by a space: "places" and "pour" from two fields still make the phrase.
  EXPECT_TRUE(lieu_du_concours({{"titre", "2 places"}, {"lot", "pour Lille"}}));
  // Without "pour" the two fields hold no phrase, so "Lille" alone gives nothing.
  EXPECT_FALSE(lieu_du_concours({{"titre", "2 places"}, {"lot", "Lille"}}));
  // A record that is not an object gives no place.
  EXPECT_FALSE(lieu_du_concours(Json(nullptr)));
  EXPECT_FALSE(lieu_du_concours(Json::array({"billets pour Paris"})));
}

// Fields normalised one by one give what the joined text gives, whatever stands at their
// edges: broken UTF-8, a combining mark, a no-break space, a phrase or a place cut in two.
TEST(LieuDetecte, TextesSeparesCommeLeTexteJoint) {
  // The edges hold broken bytes, marks and half words so that joining the fields cannot create or
  // destroy a phrase or a place differently from the joined text.
  const std::vector<std::string> bords = {
      "",     "billets",    "pour Lyon", "place",        "s pour Nice",
      "\xC3", "\xA9",       "\xE2\x80",  "\xCC\x81pour", "Ly",
      "on",   "\u00A0pour", "Sur",       "place à Rome", "ﬁnale"};
  // 15 × 15 × 2 = 450 combinations; the first edge also closes the text, so the same piece stands
  // at both ends.
  for (const auto& a : bords)
    for (const auto& b : bords)
      for (const auto& c : {std::string(), std::string("à Paris")}) {
        const std::string joint = a + " " + b + " " + c + " " + a;
        SCOPED_TRACE(joint);
        const auto separes = lieu_des_textes({a, b, c, a});
        const auto attendu = lieu_detecte(joint);
        // Only the presence of a place and its name are compared here, not its region.
        ASSERT_EQ(separes.has_value(), attendu.has_value());
        if (attendu) {
          EXPECT_EQ(separes->lieu, attendu->lieu);
        }
      }
}

TEST(TitreLieu, LettreApresNonLettre) {
  // Each letter that follows a non-letter, or starts the text, is put in title case and the others
  // in lower case. The digit in "2pac" makes the "p" a capital, "ß" in first place becomes "Ss",
  // and the last capital sigma becomes the final form.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"saint-étienne", "Saint-Étienne"},
      {"aix-en-provence", "Aix-En-Provence"},
      {"pointe-à-pitre", "Pointe-À-Pitre"},
      {"saint-pierre (réunion)", "Saint-Pierre (Réunion)"},
      {"usa", "Usa"},
      {"émirats arabes unis", "Émirats Arabes Unis"},
      {"NEW YORK", "New York"},
      {"l'île d'yeu", "L'Île D'Yeu"},
      {"2pac", "2Pac"},
      {"ßtraße", "Sstraße"},
      {"ΣΑΣ", "Σας"},
      {"", ""},
  };
  for (const auto& [lieu, attendu] : cas) {
    SCOPED_TRACE(lieu);
    EXPECT_EQ(titre_lieu(lieu), attendu);
  }
  // The display form is the title-cased place followed by its region in brackets.
  EXPECT_EQ(lieu_avec_region("saint-étienne", "Auvergne-Rhône-Alpes"),
            "Saint-Étienne (Auvergne-Rhône-Alpes)");
  EXPECT_EQ(lieu_avec_region("états-unis", "Étranger"), "États-Unis (Étranger)");
}

TEST(VillesParRegion, Table) {
  // The regions in their required order, "Étranger" last.
  const std::vector<std::string> regions = {"Île-de-France",
                                            "Auvergne-Rhône-Alpes",
                                            "Provence-Alpes-Côte d'Azur",
                                            "Occitanie",
                                            "Nouvelle-Aquitaine",
                                            "Hauts-de-France",
                                            "Grand Est",
                                            "Bretagne",
                                            "Pays de la Loire",
                                            "Normandie",
                                            "Centre-Val de Loire",
                                            "Bourgogne-Franche-Comté",
                                            "Corse",
                                            "Guadeloupe",
                                            "Martinique",
                                            "Guyane",
                                            "La Réunion",
                                            "Mayotte",
                                            "Polynésie française",
                                            "Nouvelle-Calédonie",
                                            "Saint-Pierre-et-Miquelon",
                                            "Étranger"};
  ASSERT_EQ(VILLES_PAR_REGION.size(), regions.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    EXPECT_EQ(VILLES_PAR_REGION[i].region, regions[i]);
    total += VILLES_PAR_REGION[i].lieux.size();
  }
  // 123 places across the 22 regions.
  EXPECT_EQ(total, 123u);

  const auto lieux = [](std::size_t i) { return VILLES_PAR_REGION[i].lieux; };
  EXPECT_EQ(lieux(0).front(), "paris");
  EXPECT_EQ(lieux(0).back(), "porte de versailles");
  EXPECT_EQ(lieux(0)[5], "créteil");
  EXPECT_EQ(lieux(1)[2], "saint-étienne");
  EXPECT_EQ(lieux(1).back(), "valence");
  EXPECT_EQ(lieux(2).back(), "antibes");
  EXPECT_EQ(lieux(8).back(), "baugé-en-anjou");
  EXPECT_EQ(lieux(11)[1], "besançon");
  // La Réunion lists "saint-denis de la réunion" with its full name, yet the shorter Île-de-France
  // entry is the one found first in the case above.
  EXPECT_EQ(lieux(16)[1], "saint-denis de la réunion");
  EXPECT_EQ(lieux(20).size(), 1u);
  EXPECT_EQ(lieux(21).size(), 36u);
  EXPECT_EQ(lieux(21).front(), "belgique");
  // Both spellings are listed, side by side, under "Étranger".
  EXPECT_EQ(lieux(21)[23], "états-unis");
  EXPECT_EQ(lieux(21)[24], "etats-unis");
  EXPECT_EQ(lieux(21).back(), "émirats arabes unis");
  // Apostrophe U+0027 and precomposed accents: the regions page stores these exact bytes.
  EXPECT_EQ(VILLES_PAR_REGION[2].region, "Provence-Alpes-C\xc3\xb4te d'Azur");
  EXPECT_EQ(VILLES_PAR_REGION[0].region, "\xc3\x8ele-de-France");

  // Every place is stored in lower case, once.
  std::set<std::string_view> vus;
  for (const auto& region : VILLES_PAR_REGION)
    for (const auto lieu : region.lieux) {
      // A place listed twice, even under two regions, fails the insert into the set.
      EXPECT_TRUE(vus.insert(lieu).second) << lieu;
      // Only ASCII capitals are looked for; accented capitals are not checked here.
      EXPECT_EQ(lieu.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos) << lieu;
    }
}

TEST(IndicesSurPlace, Table) {
  EXPECT_EQ(INDICES_SUR_PLACE.front(), "sur place");
  EXPECT_EQ(INDICES_SUR_PLACE.back(), "concert de");
  // Each phrase is checked by itself with a place that has no phrase of its own, so every entry of
  // the table is seen to work.
  for (const auto indice : INDICES_SUR_PLACE) {
    SCOPED_TRACE(indice);
    // Each phrase alone, with a place, is enough.
    EXPECT_TRUE(lieu_detecte(std::string(indice) + " lille"));
  }
}

}  // namespace
}  // namespace ludavia::analysis
