#pragma once

#include "store/local_store.h"
#include "triage/triage.h"

// The dashboard's data: counts, the latest participations with one row per prize, and the
// trophy that marks a prize as won.
namespace ludavia::triage {

// GET /api/stats: the store's counts {total, statuts, gagnes}, with the prize value won:
// `valeur_gagnee`, the euros of the contests marked won (estimated when a prize states no
// amount), and `valeur_gagnee_estimee`, true when any of them was estimated.
Document statistiques(store::LocalStore& store);

// The latest participations (40 rows read), each prize once: at the place of its latest row,
// showing its latest "valide" row when it has one, else its latest row.
Document historique_fusionne(store::LocalStore& store);

// POST /api/gagne: sets the won flag of `participation_url` to the truth value of `gagne`.
Document marquer_gagne(store::LocalStore& store, const Document& requete);

}  // namespace ludavia::triage
