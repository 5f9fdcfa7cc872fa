/*
 * Checks two functions with table-driven cases, each run under SCOPED_TRACE so that a failure
 * names its case. site_exclu_tri decides whether the host of a final URL falls under a list of
 * unwanted sites. suggerer_decision returns a decision and a reason taken from the first rule that
 * applies to a contest.
 */
#include "analysis/suggestion.h"

#include <gtest/gtest.h>

namespace ludavia::analysis {
namespace {

using Json = nlohmann::ordered_json;

TEST(Suggestion, ListeNoire) {
  struct Cas {
    const char* url_finale;
    Json sites;
    bool exclu;
  };
  const Cas cas[] = {
      {"https://jeux.marque.fr/concours", Json{"marque.fr"}, true},
      {"https://www.marque.fr/x", Json{"  WWW.Marque.FR "}, true},
      {"https://marque.fr", Json{"https://www.marque.fr/page"}, true},
      {"https://www.sous.marque.fr", Json{"http://marque.fr"}, true},
      {"https://mamarque.fr", Json{"marque.fr"}, false},
      {"https://marque.fr", Json{"marque.fr/concours"}, false},
      {"", Json{"marque.fr"}, false},
      {"https://marque.fr", Json::array(), false},
      {"https://marque.fr", Json{nullptr, "", "autre.fr"}, false},
      {"https://marque.fr", Json{nullptr, "autre.fr", "marque.fr"}, true},
      {"https://MARQUE.fr:8443/", Json{"marque.fr"}, true},
      {"https://marque.fr", Json{"\x1f\tMARQUE.FR\x0b "}, true},
      {"https://marque.fr", Json{"\u00a0marque.fr\u202f"}, true},
      {"https://marque.fr", Json{"MARQUÉ.FR"}, false},
      {"https://marqué.fr", Json{" MARQUÉ.FR\u2003"}, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.url_finale) + " " + c.sites.dump());
    EXPECT_EQ(site_exclu_tri(c.url_finale, c.sites), c.exclu);
  }
}

TEST(Suggestion, PremiereRegleQuiSApplique) {
  struct Cas {
    const char* nom;
    const char* titre;
    const char* lot;
    const char* url_finale;
    Json sites;
    std::int64_t seuil;
    Json regions;
    const char* decision;
    const char* raison;
  };
  const Json aucune = Json::array();
  // The expected results fix the rule order. The blacklist comes first. Next, an event held at a
  // place outside the chosen regions gives "aucune". With no region chosen, or with the place's
  // region in the list, that rule passes. The value test is "≥": an object estimated at 30 is kept
  // at a threshold of 30 or 0 but becomes "formulaire web" at 50. A PC portable at 500 shows that
  // the value rule is checked before the stake-word rule.
  const Cas cas[] = {
      {"liste noire avant tout", "Gagnez", "Une voiture de 30 000 €", "https://a.marque.fr",
       Json{"marque.fr"}, 50, aucune, "aucune", "site indésirable (liste noire)"},
      {"lieu hors région", "", "2 places pour le concert de Lyon", "", aucune, 50, Json{"Bretagne"},
       "aucune", "événement sur place à Lyon (Auvergne-Rhône-Alpes) — hors de vos régions"},
      {"lieu sans régions choisies", "", "2 places pour le concert de Lyon", "", aucune, 50, aucune,
       "manuel", "lot intéressant (≥ 50€)"},
      {"lieu dans la région", "", "2 places pour le concert de Lyon", "", aucune, 50,
       Json{"Bretagne", "Auvergne-Rhône-Alpes"}, "manuel", "lot intéressant (≥ 50€)"},
      {"rien de notable", "", "Un coffret surprise", "", aucune, 50, aucune, "manuel",
       "lot intéressant (≥ 50€)"},
      {"estimé à 30", "", "Un objet mystère", "", aucune, 50, aucune, "manuel", "formulaire web"},
      {"seuil 30", "", "Un objet mystère", "", aucune, 30, aucune, "manuel",
       "lot intéressant (≥ 30€)"},
      {"seuil 0", "", "Un objet mystère", "", aucune, 0, aucune, "manuel",
       "lot intéressant (≥ 0€)"},
      {"mot à enjeu", "", "Un robot cuiseur", "", aucune, 500, aucune, "manuel",
       "lot à enjeu (robot)"},
      {"la valeur d'abord", "", "Un PC portable", "", aucune, 500, aucune, "manuel",
       "lot intéressant (≥ 500€)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto s =
        suggerer_decision(c.titre, c.lot, "", "", c.url_finale, c.sites, c.seuil, c.regions);
    EXPECT_EQ(s.decision, c.decision);
    EXPECT_EQ(s.raison, c.raison);
  }
}

// The place is found in the title and cased word by word across hyphens, so "Pointe-à-Pitre"
// becomes "Pointe-À-Pitre".
TEST(Suggestion, LieuEcritEnTitreDansLaRaison) {
  const auto s = suggerer_decision("Soirée à Pointe-à-Pitre", "", "", "sur place", "",
                                   Json::array(), 50, Json{"Bretagne"});
  EXPECT_EQ(s.decision, "aucune");
  EXPECT_TRUE(s.raison.starts_with("événement sur place à Pointe-À-Pitre (")) << s.raison;
}

}  // namespace
}  // namespace ludavia::analysis
