#include "analysis/preparation.h"

#include "analysis/doublons.h"
#include "analysis/lieux.h"
#include "analysis/reseaux.h"
#include "analysis/suggestion.h"
#include "analysis/themes.h"
#include "analysis/valeur_lot.h"
#include "base/url.h"

namespace ludavia::analysis {

void preparer_analyse() {
  // Each table is built on its first use: one use of each rule, on a text that reaches every
  // table it owns, builds them all.
  const auto exemple = Document::array({{{"titre", "Séjour à Lyon sur place"},
                                         {"lot", "Un vélo d'une valeur de 1 299 €"},
                                         {"principe", "Abonnez-vous au compte"},
                                         {"conditions", ""},
                                         {"url_finale", "https://www.exemple.fr/jeu"},
                                         {"participation_url", "https://annuaire.exemple.fr/1"}}});
  (void)valeur_lot(std::string_view("Un vélo d'une valeur de 1 299 €"));
  (void)estimer_valeur(std::string_view("Un vélo électrique"));
  (void)reseau_social(exemple[0]);
  (void)lieu_du_concours(exemple[0]);
  (void)titre_lieu("lyon");
  (void)categorie_theme("Séjour", "vélo");
  (void)lot_a_enjeu("vélo");
  (void)suggerer_decision("Séjour à Lyon", "vélo", "", "sur place", "https://www.exemple.fr",
                          Document::array({"exemple.fr"}), 50, Document::array({"Bretagne"}));
  (void)dedupe_concours(exemple);
}

}  // namespace ludavia::analysis
