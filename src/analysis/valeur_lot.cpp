/*
 * Gives a prize's value in whole euros, estimating it only when no amount is stated.
 */
#include "analysis/valeur_lot.h"

#include "analysis/montants.h"

namespace ludavia::analysis {

std::int64_t valeur_lot(std::string_view lot, bool estimer) {
  const std::int64_t montant = montant_declare(lot);
  if (montant == 0 && estimer) return estimer_valeur(lot);
  return montant;
}

}  // namespace ludavia::analysis
