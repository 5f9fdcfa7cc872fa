#include "analysis/preparation.h"

#include "analysis/doublons.h"
#include "analysis/lieux.h"
#include "analysis/reseaux.h"
#include "analysis/suggestion.h"
#include "analysis/themes.h"
#include "analysis/url.h"
#include "analysis/valeur_lot.h"

namespace ludavia::analysis {

void preparer_analyse() {
  // Each table is built on its first use: one use of each rule, on a text that reaches every
  // table it owns, builds them all.
  const auto exemple =
      nlohmann::ordered_json::array({{{"titre", "Séjour à Lyon sur place"},
                                      {"lot", "Un vélo d'une valeur de 1 299 €"},
                                      {"principe", "Abonnez-vous au compte"},
                                      {"conditions", ""},
                                      {"url_finale", "https://www.exemple.fr/jeu"},
                                      {"participation_url", "https://annuaire.exemple.fr/1"}}});
  (void)_valeur_lot(std::string_view("Un vélo d'une valeur de 1 299 €"));
  (void)_estimer_valeur(std::string_view("Un vélo électrique"));
  (void)_reseau_social(exemple[0]);
  (void)_lieu_du_concours(exemple[0]);
  (void)titre_lieu("lyon");
  (void)_categorie_theme("Séjour", "vélo");
  (void)_lot_a_enjeu("vélo");
  (void)suggerer_decision("Séjour à Lyon", "vélo", "", "sur place", "https://www.exemple.fr",
                          nlohmann::ordered_json::array({"exemple.fr"}), 50,
                          nlohmann::ordered_json::array({"Bretagne"}));
  (void)_dedupe_concours(exemple);
}

}  // namespace ludavia::analysis
