#include "http/routes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "browser/chrome_utils.h"
#include "http/parametres.h"
#include "pages/pages.h"
#include "server_client/api_client.h"
#include "store/config.h"
#include "store/erreurs.h"
#include "triage/compagnon.h"
#include "triage/ouverture.h"
#include "triage/reglages.h"
#include "triage/tableau_de_bord.h"
#include "triage/triage.h"

namespace ludavia::http {

namespace bh = boost::beast::http;

namespace {

// The answer of a route that acts: the document its work returns, with 200; a refusal with its
// status; the contest server's error with 502; any other failure with 500 and a French text that
// says what to do. A failure answers {ok: false, message} and the refusal's own members.
template <typename Travail>
Reponse repondre(const Handler& h, Travail&& travail) {
  Document echec{{"ok", false}};
  unsigned statut = 500;
  try {
    return h.json(travail());
  } catch (const triage::Refus& e) {
    statut = e.statut();
    echec.update(e.complements());
    echec["message"] = e.what();
  } catch (const server_client::ErreurAPI& e) {
    statut = 502;
    echec["message"] = e.what();
  } catch (const std::exception& e) {
    echec["message"] = store::message_utilisateur(e);
  }
  return h.json(echec, statut);
}

Reponse page_principale(const Handler& h) { return h.html(pages::PAGE); }
Reponse page_triage(const Handler& h) { return h.html(pages::PAGE_TRIAGE); }
Reponse page_regions(const Handler& h) { return h.html(pages::PAGE_REGIONS); }

Reponse lire_config(const Handler& h) {
  return h.json(store::charger_config(h.contexte().dossiers));
}

Reponse ecrire_config(const Handler& h) {
  return repondre(h, [&] {
    const Document& cfg = h.requete().corps;
    // Every reader expects an object with its sections: storing anything else would leave the
    // program without usable settings until the file is repaired by hand.
    if (!cfg.is_object()) throw triage::Refus("La configuration doit être un objet JSON.");
    // Refused here rather than found broken at the next opening.
    if (const auto refus = triage::verifier_config(cfg))
      throw triage::Refus(refus->message, 400, {{"champ", refus->champ}});
    store::enregistrer_config(h.contexte().dossiers, cfg);
    return Document{{"ok", true}};
  });
}

// Asks the contest server with the fields as typed, before they are saved.
Reponse tester_connexion(const Handler& h) {
  return repondre(
      h, [&] { return triage::tester_connexion(h.contexte().dossiers, h.requete().corps); });
}

// Where the user finds the extension to load into Chrome; `present` tells a folder that was
// removed or never installed from one that holds the extension.
Reponse extension(const Handler& h) {
  const auto& dossier = h.contexte().dossier_extension;
  std::error_code ec;
  const bool present =
      !dossier.empty() && std::filesystem::is_regular_file(dossier / "manifest.json", ec);
  // UTF-8 whatever the system's code page: a Windows user's name may have accents.
  const auto texte = dossier.u8string();
  return h.json({{"dossier", std::string(texte.begin(), texte.end())}, {"present", present}});
}

Reponse profils_chrome(const Handler& h) {
  return h.json({{"profils", browser::lister_profils("chrome")}});
}

Reponse liste_triage(const Handler& h) {
  const Contexte& ctx = h.contexte();
  try {
    return h.json(
        {{"lignes", triage::triage_liste(ctx.dossiers, *ctx.store)}, {"erreur", nullptr}});
  } catch (const server_client::ErreurAPI& e) {
    return h.json({{"lignes", Document::array()}, {"erreur", e.what()}});
  } catch (const std::exception& e) {
    // Unreadable settings, a full disk: said on the page rather than a silent connection.
    return h.json({{"lignes", Document::array()}, {"erreur", store::message_utilisateur(e)}});
  }
}

Reponse decision(const Handler& h) {
  return repondre(
      h, [&] { return triage::enregistrer_une_decision(*h.contexte().store, h.requete().corps); });
}

Reponse decisions(const Handler& h) {
  return repondre(
      h, [&] { return triage::enregistrer_des_decisions(*h.contexte().store, h.requete().corps); });
}

Reponse statistiques(const Handler& h) { return h.json(triage::statistiques(*h.contexte().store)); }

Reponse historique(const Handler& h) {
  return h.json({{"lignes", triage::historique_fusionne(*h.contexte().store)}});
}

Reponse gagne(const Handler& h) {
  return repondre(h, [&] { return triage::marquer_gagne(*h.contexte().store, h.requete().corps); });
}

// The companion extension's routes: the tab's address comes in the query parameter `url`.
std::string adresse_de_la_page(const Handler& h) {
  std::string url = parametre_url(h.requete().chaine_requete);
  if (url.size() > triage::TAILLE_MAX_ADRESSE) throw triage::Refus(triage::ADRESSE_TROP_LONGUE);
  return url;
}

Reponse est_concours(const Handler& h) {
  const Contexte& ctx = h.contexte();
  return repondre(h, [&] {
    return triage::est_concours(ctx.dossiers, *ctx.store, *ctx.ouverts_recents,
                                adresse_de_la_page(h));
  });
}

Reponse reponses(const Handler& h) {
  const Contexte& ctx = h.contexte();
  return repondre(
      h, [&] { return triage::reponses(ctx.dossiers, *ctx.store, adresse_de_la_page(h)); });
}

Reponse assistant_autorise(const Handler& h) {
  return h.json(triage::assistant_autorise(h.contexte().dossiers));
}

Reponse statut(const Handler& h) {
  const Contexte& ctx = h.contexte();
  return repondre(h, [&] {
    return triage::enregistrer_statut(ctx.dossiers, *ctx.store, *ctx.ouverts_recents,
                                      h.requete().corps);
  });
}

triage::Lancement lancement_de(const Contexte& ctx) {
  triage::Lancement lancement;
  if (ctx.candidats_chrome) lancement.candidats_chrome = *ctx.candidats_chrome;
  lancement.etat = ctx.ouverture.get();
  return lancement;
}

// Waits for the browser (about 1.2 s a page) on this request's own thread only; the page asks
// how far it has gone meanwhile.
Reponse ouvrir(const Handler& h) {
  const Contexte& ctx = h.contexte();
  return repondre(h, [&] {
    return triage::ouvrir_prochain_lot(ctx.dossiers, *ctx.store, *ctx.ouverts_recents,
                                       lancement_de(ctx));
  });
}

Reponse etat_ouverture(const Handler& h) { return h.json(h.contexte().ouverture->document()); }

Reponse prochaine_ouverture(const Handler& h) {
  const Contexte& ctx = h.contexte();
  return repondre(h, [&] { return triage::prochaine_ouverture(ctx.dossiers, *ctx.store); });
}

// One contest's page, from the triage list: only launched, nothing recorded.
Reponse ouvrir_concours(const Handler& h) {
  const Contexte& ctx = h.contexte();
  triage::Lancement lancement = lancement_de(ctx);
  lancement.etat = nullptr;
  return repondre(
      h, [&] { return triage::ouvrir_un_concours(ctx.dossiers, h.requete().corps, lancement); });
}

// A second start of the program asks the one running to show itself.
Reponse premier_plan(const Handler& h) {
  return repondre(h, [&] {
    const auto& montrer = h.contexte().montrer;
    if (!montrer || !montrer())
      throw triage::Refus(
          "Ludavia n'a pas pu se montrer : ouvrez http://127.0.0.1:8765 dans votre "
          "navigateur.",
          500);
    return Document{{"ok", true}};
  });
}

constexpr std::array ROUTES{
    Route{bh::verb::get, "/", page_principale},
    Route{bh::verb::get, "/triage", page_triage},
    Route{bh::verb::get, "/regions", page_regions},
    Route{bh::verb::get, "/api/config", lire_config},
    Route{bh::verb::post, "/api/config", ecrire_config},
    Route{bh::verb::get, "/api/profils-chrome", profils_chrome},
    Route{bh::verb::get, "/api/extension", extension},
    Route{bh::verb::post, "/api/tester-connexion", tester_connexion},
    Route{bh::verb::get, "/api/triage", liste_triage},
    Route{bh::verb::post, "/api/decision", decision},
    Route{bh::verb::post, "/api/decisions", decisions},
    Route{bh::verb::get, "/api/stats", statistiques},
    Route{bh::verb::get, "/api/historique", historique},
    Route{bh::verb::post, "/api/gagne", gagne},
    Route{bh::verb::post, "/api/ouvrir", ouvrir},
    Route{bh::verb::get, "/api/ouverture/etat", etat_ouverture},
    Route{bh::verb::get, "/api/ouverture/prochaine", prochaine_ouverture},
    Route{bh::verb::post, "/api/ouvrir-concours", ouvrir_concours},
    Route{bh::verb::get, "/api/est-concours", est_concours},
    Route{bh::verb::get, "/api/reponses", reponses},
    Route{bh::verb::get, "/api/assistant-autorise", assistant_autorise},
    Route{bh::verb::post, "/api/statut", statut},
    Route{bh::verb::post, "/api/premier-plan", premier_plan},
};

constexpr std::array<std::string_view, 4> ROUTES_COMPAGNON{
    "/api/est-concours", "/api/reponses", "/api/assistant-autorise", "/api/statut"};

}  // namespace

std::span<const Route> table_des_routes() { return ROUTES; }

bool est_route_compagnon(std::string_view chemin) {
  return std::ranges::find(ROUTES_COMPAGNON, chemin) != ROUTES_COMPAGNON.end();
}

}  // namespace ludavia::http
