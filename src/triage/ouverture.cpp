#include "triage/ouverture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/champs.h"
#include "analysis/reseaux.h"
#include "analysis/valeur_lot.h"
#include "browser/chrome_orchestrator.h"
#include "server_client/api_client.h"

namespace ludavia::triage {

namespace {

using analysis::section;
using analysis::texte_de;
using analysis::vrai;

// A whole-number setting where null, false, 0 and the empty text all stand for `defaut` (a text
// "0" is a real 0).
std::int64_t entier_ou(const Document& options, std::string_view cle, std::int64_t defaut) {
  const auto it = options.find(cle);
  if (it == options.end() || !vrai(*it)) return defaut;
  return analysis::entier_reglage(options, cle, defaut, defaut);
}

bool est_social(const Document& concours) {
  return analysis::_est_social(texte_de(concours, "titre"), texte_de(concours, "principe"),
                               texte_de(concours, "conditions"),
                               texte_de(concours, "url_finale"));
}

std::string message_plafond(std::int64_t plafond, std::int64_t reportes) {
  return "Plafond réseaux sociaux atteint (" + std::to_string(plafond) + "/24 h) : " +
         std::to_string(reportes) +
         " concours social(aux) reporté(s) pour protéger vos comptes. Réessayez plus tard ou "
         "ajustez le plafond dans les réglages.";
}

constexpr const char* RIEN_A_OUVRIR = "Rien à ouvrir pour l'instant.";
constexpr const char* CHROME_INTROUVABLE = "Chrome introuvable — vérifiez qu'il est installé.";

}  // namespace

Document concours_a_ouvrir(const store::Dossiers& dossiers, store::LocalStore& store,
                           std::chrono::year_month_day aujourdhui) {
  const Document cfg = store::charger_config(dossiers);
  const Document& options = section(cfg, "options");
  const Document liste = _concours_serveur(cfg, store);
  const auto suivi = store.decisions_connues();
  const auto ouverts = store.deja_ouverts();
  const auto bloques = analysis::_reseaux_bloques_de(options);

  struct Retenu {
    std::int64_t valeur;
    const Document* concours;
  };
  std::vector<Retenu> retenus;
  for (const Document& concours : liste) {
    if (analysis::_est_expire(concours, aujourdhui)) continue;
    if (analysis::_reseau_bloque(concours, bloques)) continue;
    const std::string url(texte_de(concours, "participation_url"));
    const auto ligne = suivi.find(url);
    if (ligne == suivi.end() || texte_de(ligne->second, "decision") != "manuel") continue;
    if (ouverts.contains(url)) continue;
    retenus.push_back({analysis::_valeur_lot(concours.value("lot", Document())), &concours});
  }

  const std::int64_t seuil = entier_ou(options, "seuil_priorite_euros", 0);
  const auto prioritaire = [seuil](const Retenu& r) { return seuil != 0 && r.valeur >= seuil; };
  std::ranges::stable_sort(retenus, [&](const Retenu& a, const Retenu& b) {
    if (prioritaire(a) != prioritaire(b)) return prioritaire(a);
    return a.valeur > b.valeur;
  });

  Document resultat = Document::array();
  for (const Retenu& r : retenus) resultat.push_back(*r.concours);
  return resultat;
}

Resultat ouvrir_prochain_lot(const store::Dossiers& dossiers, store::LocalStore& store,
                             OuvertsRecents& ouverts_recents, const Lancement& lancement) {
  try {
    const Document cfg = store::charger_config(dossiers);
    const Document& options = section(cfg, "options");

    // Several profiles only when they were switched on and chosen.
    std::vector<std::string> profils;
    const auto liste_profils = options.find("profils_chrome");
    const bool multi = vrai(options.value("multi_profil_actif", Document(false))) &&
                       liste_profils != options.end() && liste_profils->is_array() &&
                       !liste_profils->empty();
    if (multi) {
      for (const Document& p : *liste_profils) {
        if (profils.size() == 4) break;
        profils.emplace_back(p.is_string() ? p.get<std::string>() : std::string());
      }
    }

    const Document retenus = concours_a_ouvrir(dossiers, store);

    const std::int64_t taille = std::clamp<std::int64_t>(entier_ou(options, "taille_lot", 3), 1, 20);
    const auto mode_texte = options.find("mode_ouverture");
    const std::string mode = mode_texte != options.end() && mode_texte->is_string()
                                 ? mode_texte->get<std::string>()
                                 : "lot";
    Document lot = browser::prochain_lot(retenus, store.deja_ouverts(), mode, taille);

    // The cap on social-network contests over the last 24 hours.
    const std::int64_t plafond = entier_ou(options, "social_par_jour", 10);
    const bool limite = vrai(options.value("limite_sociale_active", Document(true)));
    std::int64_t reportes = 0;
    if (limite && plafond > 0 && !lot.empty()) {
      const std::int64_t permis = std::max<std::int64_t>(plafond - store.compter_social_24h(), 0);
      std::int64_t gardes = 0;
      Document restants = Document::array();
      for (Document& concours : lot) {
        if (est_social(concours)) {
          if (gardes >= permis) {
            ++reportes;
            continue;
          }
          ++gardes;
        }
        restants.push_back(std::move(concours));
      }
      lot = std::move(restants);
    }

    if (lot.empty()) {
      return {200, Document{{"ok", true},
                            {"ouverts", 0},
                            {"message", reportes > 0 ? message_plafond(plafond, reportes)
                                                     : std::string(RIEN_A_OUVRIR)}}};
    }

    std::vector<std::string> adresses;
    for (const Document& concours : lot) {
      const std::string_view finale = texte_de(concours, "url_finale");
      adresses.emplace_back(finale.empty() ? texte_de(concours, "participation_url") : finale);
    }

    // Remembered before the launch, and kept when it fails: the pages may have opened anyway.
    ouverts_recents._marquer_ouverts(lot);

    bool lance = false;
    std::string profil_texte;
    if (multi) {
      lance = lancement.candidats_chrome
                  ? browser::ouvrir_multi_profil(adresses, "chrome", profils,
                                                 *lancement.candidats_chrome)
                  : browser::ouvrir_multi_profil(adresses, "chrome", profils);
      for (std::size_t i = 0; i < profils.size(); ++i)
        profil_texte += (i == 0 ? "" : ", ") + profils[i];
    } else {
      const std::string profil(texte_de(options, "profil_chrome"));
      lance = lancement.candidats_chrome
                  ? browser::ouvrir_urls(adresses, "chrome", profil, *lancement.candidats_chrome)
                  : browser::ouvrir_urls(adresses, "chrome", profil);
      profil_texte = profil.empty() ? "profil par défaut" : profil;
    }
    if (!lance) return {200, Document{{"ok", false}, {"message", CHROME_INTROUVABLE}}};

    store.marquer_ouvert(lot, profil_texte);
    const auto sociaux = std::ranges::count_if(lot, est_social);
    if (sociaux > 0) store.log_social(sociaux);

    std::string message = std::to_string(lot.size()) + " onglet(s) ouvert(s).";
    if (reportes > 0)
      message += " ⚠️ " + std::to_string(reportes) +
                 " concours social(aux) reporté(s) (plafond anti-bannissement atteint).";
    return {200, Document{{"ok", true},
                          {"ouverts", static_cast<std::int64_t>(lot.size())},
                          {"message", std::move(message)}}};
  } catch (const server_client::ErreurAPI& e) {
    return {502, Document{{"ok", false}, {"message", e.what()}}};
  } catch (const std::exception& e) {
    return {500, Document{{"ok", false}, {"message", e.what()}}};
  }
}

}  // namespace ludavia::triage
