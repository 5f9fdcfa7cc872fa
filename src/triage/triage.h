#pragma once

#include <chrono>

#include "analysis/expiration.h"
#include "store/config.h"
#include "store/dossiers.h"
#include "store/local_store.h"

// The triage list: the contests the user still has to sort, each with its stored decision or
// a suggestion, and the routes that store the user's decisions.
namespace ludavia::triage {

using Document = store::Document;

// The contest list as the program uses it everywhere: asked of the contest server with the
// settings of `cfg`, without duplicates, and with the first-seen date of each contest recorded
// (a failure of that recording is ignored). An ErreurAPI of the client goes up unchanged.
Document _concours_serveur(const Document& cfg, store::LocalStore& store);

// The rows still to sort, by descending value (equal values in the server's order). Settings
// are read afresh; the contests are asked of the server once, and the tracking rows and the
// first-seen dates read once. Throws ErreurAPI when the list cannot be had, and another error
// for an unreadable setting or a record missing one of its fields.
Document triage_liste(const store::Dossiers& dossiers, store::LocalStore& store,
                      std::chrono::year_month_day aujourdhui = analysis::aujourdhui_local());

// The answers of POST /api/decision and /api/decisions: {ok: true}, or the failure's text.
// Both return the HTTP status beside the answer.
struct Resultat {
  unsigned statut;
  Document corps;
};
Resultat enregistrer_une_decision(store::LocalStore& store, const Document& requete);
Resultat enregistrer_des_decisions(store::LocalStore& store, const Document& requete);

}  // namespace ludavia::triage
