#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/expiration.h"
#include "store/config.h"
#include "store/dossiers.h"
#include "store/local_store.h"
#include "triage/refus.h"

// The triage list: the contests the user still has to sort, each with its stored decision or
// a suggestion, and the routes that store the user's decisions.
namespace ludavia::triage {

// The contest list as the program uses it everywhere: asked of the contest server with the
// settings of `cfg`, without duplicates, and with the first-seen date of each contest recorded
// (a failure of that recording is ignored). An ErreurAPI of the client goes up unchanged.
Document concours_serveur(const Document& cfg, store::LocalStore& store);

// The rows still to sort, by descending value (equal values in the server's order). Settings
// are read afresh; the contests are asked of the server once, and the tracking rows and the
// first-seen dates read once. Throws ErreurAPI when the list cannot be had, and another error
// for an unreadable setting or a record missing one of its fields. Each row ends with `lien`,
// the page an opening would use ("" when none), and `reponses`, the record's stored answers.
Document triage_liste(const store::Dossiers& dossiers, store::LocalStore& store,
                      std::chrono::year_month_day aujourdhui = analysis::aujourdhui_local());

// How many contests of `liste` (the contest list as concours_serveur gives it) the triage list
// would show as suggested "manuel" without a stored decision and could open once validated:
// retained in the user's eyes, but never opened until validated.
std::int64_t suggestions_en_attente(const Document& cfg, Document liste, store::LocalStore& store,
                                    std::chrono::year_month_day aujourdhui);

// The page a contest opens at: its url_finale when that is a web address a browser may be given,
// else its participation_url when that one is; none when neither is.
std::optional<std::string> adresse_a_ouvrir(const Document& concours);

// Whether a contest is kept out because of the network it demands: the network is blocked, and
// the prize (`valeur`, estimated) does not reach `seuil_social` (a threshold of 0 or less keeps
// none of them).
bool exclu_par_reseau(std::optional<std::string_view> reseau,
                      const std::vector<std::string>& reseaux_bloques, std::int64_t seuil_social,
                      std::int64_t valeur);

// The order of the triage list and of the openings, stable: first the contests whose prize
// reaches `seuil_priorite` (a threshold of 0 marks none), then by prize value, highest first.
// `Element` has the prize's `valeur`.
template <typename Element>
void trier_par_priorite(std::vector<Element>& elements, std::int64_t seuil_priorite) {
  const auto prioritaire = [seuil_priorite](const Element& e) {
    return seuil_priorite != 0 && e.valeur >= seuil_priorite;
  };
  std::ranges::stable_sort(elements, [&](const Element& a, const Element& b) {
    if (prioritaire(a) != prioritaire(b)) return prioritaire(a);
    return a.valeur > b.valeur;
  });
}

// POST /api/tester-connexion: asks the contest server with the address `url`, the key `api_key`
// and the window `depuis_jours` of the request (the saved window when it has none), and counts
// the contests it offers once duplicates are removed; nothing is recorded. {ok, nombre, message};
// throws the client's ErreurAPI, and Refus for a request that cannot be read.
Document tester_connexion(const store::Dossiers& dossiers, const Document& requete);

// POST /api/decision and /api/decisions: {ok: true}. A decision that cannot be stored as sent
// throws Refus; one that is neither "manuel" nor "aucune", std::invalid_argument.
Document enregistrer_une_decision(store::LocalStore& store, const Document& requete);
Document enregistrer_des_decisions(store::LocalStore& store, const Document& requete);

}  // namespace ludavia::triage
