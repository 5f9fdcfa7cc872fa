#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/expiration.h"
#include "store/dossiers.h"
#include "store/local_store.h"
#include "triage/ouverts_recents.h"
#include "triage/triage.h"

// Opening the next batch of retained contests in the user's Chrome.
namespace ludavia::triage {

// The contests the user retained ("manuel" stored) and never opened, still running and on no
// blocked network (unless the prize reaches the setting seuil_social_euros), by descending value
// (equal values in the server's order). An ErreurAPI of the client goes up unchanged.
Document concours_a_ouvrir(const store::Dossiers& dossiers, store::LocalStore& store,
                           std::chrono::year_month_day aujourdhui = analysis::aujourdhui_local());

// The next batch, filled in opening order from `concours_retenus`, passing over what is in
// `deja_ouverts`. A contest that cannot go now is passed over and the next one takes its place,
// so that nothing ahead in the queue keeps the others waiting: a contest without a web address
// (named in `sans_adresse`, all of them), and a social contest once `sociaux_permis` of them are
// in (counted in `reportes` while the batch fills; none is held back when it is empty). Mode "un"
// takes one contest, any other mode `taille_lot` (at least one).
struct ProchainLot {
  Document lot = Document::array();
  std::vector<std::string> adresses;  // the page of each contest of the batch, in its order
  std::vector<std::string> sans_adresse;
  std::int64_t reportes = 0;
};
ProchainLot prochain_lot(const Document& concours_retenus,
                         const std::set<std::string>& deja_ouverts, std::string_view mode,
                         std::int64_t taille_lot, std::optional<std::int64_t> sociaux_permis);

// What the opening needs besides the data: where to look for Chrome (CHEMINS_CHROME when empty).
struct Lancement {
  std::optional<std::span<const std::string>> candidats_chrome;
};

// POST /api/ouvrir: fills the next batch in opening order, passing over the contests without a
// web address and the social contests beyond the 24-hour cap, remembers the pages as recently
// opened, opens them, and records them as opened. The answer {ok, ouverts, message} with its
// HTTP status, plus `onglets` (tabs opened), `sans_adresse` (titles passed over for want of an
// address) and `suggestions_en_attente` (when nothing opens but suggestions await validation).
Resultat ouvrir_prochain_lot(const store::Dossiers& dossiers, store::LocalStore& store,
                             OuvertsRecents& ouverts_recents, const Lancement& lancement = {});

}  // namespace ludavia::triage
