/*
 * Builds the dashboard's answers from the store. It totals the value of won prizes, with an
 * estimate for a prize that states no amount. It merges history rows into one row per prize
 * signature. It switches a contest's won flag.
 */
#include "triage/tableau_de_bord.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "analysis/doublons.h"
#include "analysis/valeur_lot.h"
#include "base/champs.h"

namespace ludavia::triage {

Document statistiques(store::LocalStore& store) {
  Document resultat = store.stats();
  std::int64_t total = 0;
  bool estimee = false;
  for (const std::string& lot : store.lots_gagnes()) {
    const std::int64_t declare = analysis::valeur_lot(lot, false);
    if (declare == 0) estimee = true;
    // A lot that declares 100 and one whose estimate is 30 give 130, and the estimate sets
    // valeur_gagnee_estimee.
    total += declare != 0 ? declare : analysis::estimer_valeur(lot);
  }
  resultat["valeur_gagnee"] = total;
  resultat["valeur_gagnee_estimee"] = estimee;
  return resultat;
}

Document historique_fusionne(store::LocalStore& store) {
  const Document lignes = store.historique();
  Document resultat = Document::array();
  // Key → position in the result.
  std::unordered_map<std::string, std::size_t> places;
  const auto valide = [](const Document& l) {
    return base::texte_de(l, "statut_participation") == "valide";
  };
  for (const Document& ligne : lignes) {
    // at() throws when a row has no titre or lot.
    std::string cle = analysis::signature_lot(ligne.at("titre"), ligne.at("lot"));
    // Rows without a signature stand alone; the prefix keeps a URL from meeting a signature.
    cle = cle.empty() ? "u:" + std::string(base::texte_de(ligne, "participation_url")) : "s:" + cle;
    // A key's first row fixes its place; a later row replaces it only when it is "valide" and the
    // kept row is not.
    const auto [it, nouvelle] = places.try_emplace(std::move(cle), resultat.size());
    if (nouvelle)
      resultat.push_back(ligne);
    else if (valide(ligne) && !valide(resultat[it->second]))
      resultat[it->second] = ligne;
  }
  return resultat;
}

Document marquer_gagne(store::LocalStore& store, const Document& requete) {
  if (!requete.is_object()) throw std::invalid_argument("requête invalide : objet attendu");
  const auto url = requete.find("participation_url");
  if (url == requete.end() || !url->is_string())
    throw std::invalid_argument("participation_url manquante");
  const auto gagne = requete.find("gagne");
  // A missing gagne clears the flag, as does any value base::vrai does not take as true.
  store.basculer_gagne(url->get<std::string>(), gagne != requete.end() && base::vrai(*gagne));
  return {{"ok", true}};
}

}  // namespace ludavia::triage
