#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/expiration.h"
#include "browser/chrome_orchestrator.h"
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

// Where the opening under way stands, for the page that shows its progress: written by the
// opening, read by the route that reports it.
class EtatOuverture {
 public:
  void commencer(std::size_t profils, std::size_t onglets);
  void avancer(const browser::Avancement& avancement);
  void finir();
  // {en_cours, profil, profils, onglet, onglets}: the last opening's figures once it is over.
  Document document() const;

 private:
  mutable std::mutex verrou_;
  bool en_cours_ = false;
  browser::Avancement avancement_;
};

// What the opening needs besides the data: where to look for Chrome (CHEMINS_CHROME when empty)
// and where to report its progress (nowhere when null).
struct Lancement {
  std::optional<std::span<const std::string>> candidats_chrome;
  EtatOuverture* etat = nullptr;
};

// GET /api/ouverture/prochaine: what the next opening would open now, without opening it:
// {ok, concours, web, sociaux, reportes, sans_adresse, profils, onglets}.
Document prochaine_ouverture(const store::Dossiers& dossiers, store::LocalStore& store);

// POST /api/ouvrir-concours: opens the page {url} in Chrome, in the profile an opening would use
// first, without recording anything: {ok, message}. Refus for an address a browser may not be
// given.
Document ouvrir_un_concours(const store::Dossiers& dossiers, const Document& requete,
                            const Lancement& lancement = {});

// POST /api/ouvrir: fills the next batch in opening order, passing over the contests without a
// web address and the social contests beyond the 24-hour cap, remembers the pages as recently
// opened, opens them, and records them as opened. The answer {ok, ouverts, message}, plus
// `onglets` (tabs opened), `sans_adresse` (titles passed over for want of an address) and
// `suggestions_en_attente` (when nothing opens but suggestions await validation).
Document ouvrir_prochain_lot(const store::Dossiers& dossiers, store::LocalStore& store,
                             OuvertsRecents& ouverts_recents, const Lancement& lancement = {});

}  // namespace ludavia::triage
