#include "http/routes.h"

#include <algorithm>
#include <array>

#include "pages/pages.h"
#include "store/config.h"

namespace ludavia::http {

namespace bh = boost::beast::http;

namespace {

Reponse page_principale(const Handler& h) { return h._html(pages::PAGE); }
Reponse page_triage(const Handler& h) { return h._html(pages::PAGE_TRIAGE); }
Reponse page_regions(const Handler& h) { return h._html(pages::PAGE_REGIONS); }

Reponse lire_config(const Handler& h) {
  return h._json(store::charger_config(h.contexte().dossiers));
}

Reponse ecrire_config(const Handler& h) {
  const Document& cfg = h.requete().corps;
  // Every reader expects an object with its sections: storing anything else would leave the
  // program without usable settings until the file is repaired by hand.
  if (!cfg.is_object())
    return h._json({{"ok", false}, {"message", "La configuration doit être un objet JSON."}}, 400);
  store::enregistrer_config(h.contexte().dossiers, cfg);
  return h._json({{"ok", true}});
}

constexpr std::array ROUTES{
    Route{bh::verb::get, "/", page_principale},
    Route{bh::verb::get, "/triage", page_triage},
    Route{bh::verb::get, "/regions", page_regions},
    Route{bh::verb::get, "/api/config", lire_config},
    Route{bh::verb::post, "/api/config", ecrire_config},
};

constexpr std::array<std::string_view, 4> ROUTES_COMPAGNON{
    "/api/est-concours", "/api/reponses", "/api/assistant-autorise", "/api/statut"};

}  // namespace

std::span<const Route> table_des_routes() { return ROUTES; }

bool est_route_compagnon(std::string_view chemin) {
  return std::ranges::find(ROUTES_COMPAGNON, chemin) != ROUTES_COMPAGNON.end();
}

}  // namespace ludavia::http
