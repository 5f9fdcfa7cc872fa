/*
 * Works out and opens the next batch of retained contests in the user's Chrome, previews that
 * batch, opens a single contest page, and tracks the progress of an opening under way. planifier
 * reads the configuration, the server list and the store once, and produces a Plan. prochain_lot
 * fills the batch from it against the batch size and the 24-hour social cap. ouvrir_prochain_lot
 * uses the same Plan to open the pages through lancer, then records them in the store.
 * prochaine_ouverture returns only the batch's counts. EtatOuverture is shared between the
 * opening, which writes it through the OuvertureEnCours guard, and the route that reads it, so a
 * mutex guards it.
 */
#include "triage/ouverture.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/reseaux.h"
#include "analysis/valeur_lot.h"
#include "base/champs.h"
#include "browser/chrome_orchestrator.h"
#include "browser/chrome_utils.h"
#include "server_client/api_client.h"
#include "triage/compagnon.h"

namespace ludavia::triage {

namespace {

using base::section;
using base::texte_de;
using base::vrai;

// Both the cap check in prochain_lot and the social count passed to log_social use this same test,
// so what fills the cap is exactly what gets logged.
bool est_social(const Document& concours) {
  return analysis::est_social(texte_de(concours, "titre"), texte_de(concours, "principe"),
                              texte_de(concours, "conditions"), texte_de(concours, "url_finale"));
}

// With plafond 10 and reportes 3 this reads "(10/24 h) : 3 concours social(aux) reporté(s) …".
std::string message_plafond(std::int64_t plafond, std::int64_t reportes) {
  return "Plafond réseaux sociaux atteint (" + std::to_string(plafond) +
         "/24 h) : " + std::to_string(reportes) +
         " concours social(aux) reporté(s) pour protéger vos comptes. Réessayez plus tard ou "
         "ajustez le plafond dans les réglages.";
}

const std::string RIEN_A_OUVRIR = "Rien à ouvrir pour l'instant.";
constexpr const char* CHROME_INTROUVABLE = "Chrome introuvable — vérifiez qu'il est installé.";

// The retained contests of `liste` in opening order (see concours_a_ouvrir).
Document retenus_de(const Document& liste, const Document& options, store::LocalStore& store,
                    std::chrono::year_month_day aujourdhui) {
  // suivi maps a participation URL to its stored row; a contest with no row is dropped below, as
  // is one whose decision is anything but "manuel".
  const auto suivi = store.decisions_connues();
  const auto ouverts = store.deja_ouverts();
  const auto bloques = analysis::reseaux_bloques_de(options);
  // A missing setting gives 0, which makes every contest on a blocked network excluded whatever
  // its prize.
  const std::int64_t seuil_social = base::entier_reglage_ou(options, "seuil_social_euros", 0);

  struct Retenu {
    std::int64_t valeur;
    const Document* concours;
  };
  std::vector<Retenu> retenus;
  for (const Document& concours : liste) {
    if (analysis::est_expire(concours, aujourdhui)) continue;
    const std::string url(texte_de(concours, "participation_url"));
    const auto ligne = suivi.find(url);
    if (ligne == suivi.end() || texte_de(ligne->second, "decision") != "manuel") continue;
    if (ouverts.contains(url)) continue;
    const std::int64_t valeur = analysis::valeur_lot(concours.value("lot", Document()));
    // Dropped only when its network is blocked and the prize is under seuil_social: with seuil
    // 100, a 150 prize on a blocked network is still kept.
    if (exclu_par_reseau(analysis::reseau_social(concours), bloques, seuil_social, valeur))
      continue;
    // Points into `liste`, which outlives `retenus` here, so the pointers stay valid until the
    // copy below.
    retenus.push_back({valeur, &concours});
  }

  // The ordering rule lives in trier_par_priorite and takes the seuil_priorite_euros setting (0
  // when unset).
  trier_par_priorite(retenus, base::entier_reglage_ou(options, "seuil_priorite_euros", 0));

  Document resultat = Document::array();
  for (const Retenu& r : retenus) resultat.push_back(*r.concours);
  return resultat;
}

// " ⚠️ 2 concours sans adresse web valide laissés de côté : A, B." (a few titles at most),
// or nothing.
std::string message_sans_adresse(const std::vector<std::string>& titres) {
  if (titres.empty()) return {};
  // Seven titles give "7 concours … laissés de côté : A, B, C, D, E, …." and one title gives the
  // singular "laissé".
  constexpr std::size_t TITRES_MONTRES = 5;
  const bool un = titres.size() == 1;
  std::string message = " ⚠️ " + std::to_string(titres.size()) +
                        " concours sans adresse web valide " + (un ? "laissé" : "laissés") +
                        " de côté : ";
  for (std::size_t i = 0; i < titres.size() && i < TITRES_MONTRES; ++i)
    message += (i == 0 ? "" : ", ") + titres[i];
  if (titres.size() > TITRES_MONTRES) message += ", …";
  return message + ".";
}

// "16 concours ouverts dans 4 profils (64 onglets)."
std::string message_multi_profil(std::size_t concours, std::size_t profils) {
  // pluriel(1, "profil") gives "1 profil", pluriel(4, "onglet") gives "4 onglets"; the tab count
  // is contests × profiles.
  const auto pluriel = [](std::size_t n, const char* mot) {
    return std::to_string(n) + " " + mot + (n > 1 ? "s" : "");
  };
  return std::to_string(concours) + (concours > 1 ? " concours ouverts" : " concours ouvert") +
         " dans " + pluriel(profils, "profil") + " (" + pluriel(concours * profils, "onglet") +
         ").";
}

}  // namespace

ProchainLot prochain_lot(const Document& concours_retenus,
                         const std::set<std::string>& deja_ouverts, std::string_view mode,
                         std::int64_t taille_lot, std::optional<std::int64_t> sociaux_permis) {
  // Mode "un" always gives one slot; any other mode takes taille_lot, raised to 1 when it is 0 or
  // negative.
  const std::size_t place =
      mode == "un" ? 1 : static_cast<std::size_t>(std::max<std::int64_t>(taille_lot, 1));
  ProchainLot prochain;
  std::int64_t sociaux = 0;
  for (const Document& concours : concours_retenus) {
    // The caller may pass a fresher set than the one used to build the list, so already opened
    // contests are checked again here.
    if (deja_ouverts.contains(std::string(texte_de(concours, "participation_url")))) continue;
    auto adresse = adresse_a_ouvrir(concours);
    if (!adresse) {
      // Named at every opening, whether the batch is full or not, until the user declines it.
      const std::string_view titre = texte_de(concours, "titre");
      prochain.sans_adresse.emplace_back(titre.empty() ? texte_de(concours, "participation_url")
                                                       : titre);
      continue;
    }
    // The loop does not stop when the batch is full, so every later contest without an address is
    // still named in sans_adresse. Social contests reached after that point are no longer counted
    // in reportes.
    if (prochain.lot.size() >= place) continue;
    // A nullopt cap means no limit. With 2 permitted and three social contests in a row, the first
    // two go in, the third counts as reported, and later web contests still take the free places.
    if (sociaux_permis && est_social(concours)) {
      if (sociaux >= *sociaux_permis) {
        ++prochain.reportes;
        continue;
      }
      ++sociaux;
    }
    prochain.lot.push_back(concours);
    // adresses stays parallel to lot, one entry per contest at the same index.
    prochain.adresses.push_back(std::move(*adresse));
  }
  return prochain;
}

Document concours_a_ouvrir(const store::Dossiers& dossiers, store::LocalStore& store,
                           std::chrono::year_month_day aujourdhui) {
  const Document cfg = store::charger_config(dossiers);
  return retenus_de(concours_serveur(cfg, store), section(cfg, "options"), store, aujourdhui);
}

namespace {

// What the next opening will do, as the settings and the stored data say now.
struct Plan {
  Document cfg;
  bool multi = false;
  std::vector<std::string> profils;  // as set, at most four, empty names included
  std::size_t profils_lances = 0;    // those the launcher goes through
  Document liste;
  std::int64_t plafond = 0;
  ProchainLot prochain;
};

Plan planifier(const store::Dossiers& dossiers, store::LocalStore& store,
               std::chrono::year_month_day aujourdhui) {
  Plan plan;
  plan.cfg = store::charger_config(dossiers);
  const Document& options = section(plan.cfg, "options");

  // Several profiles only when they were switched on and chosen.
  const auto liste_profils = options.find("profils_chrome");
  // Multi-profile mode needs the flag (false by default) and a non-empty array of profiles;
  // otherwise profils stays empty and the single profil_chrome setting is used.
  plan.multi = vrai(options.value("multi_profil_actif", Document(false))) &&
               liste_profils != options.end() && liste_profils->is_array() &&
               !liste_profils->empty();
  if (plan.multi) {
    for (const Document& p : *liste_profils) {
      // Only the first four entries count; a non-string entry becomes an empty name but still
      // holds its place.
      if (plan.profils.size() == 4) break;
      plan.profils.emplace_back(p.is_string() ? p.get<std::string>() : std::string());
    }
  }
  // This counts only the profiles browser::profils_retenus keeps, which can be fewer than profils;
  // it decides the tabs per contest and the message.
  plan.profils_lances = browser::profils_retenus(plan.profils).size();

  plan.liste = concours_serveur(plan.cfg, store);
  const Document retenus = retenus_de(plan.liste, options, store, aujourdhui);

  // Default 3, forced into 1..20: a stored 50 gives 20.
  const std::int64_t taille =
      std::clamp<std::int64_t>(base::entier_reglage_ou(options, "taille_lot", 3), 1, 20);
  const auto mode_texte = options.find("mode_ouverture");
  // A missing or non-string mode falls back to "lot"; only "un" changes the batch size.
  const std::string mode = mode_texte != options.end() && mode_texte->is_string()
                               ? mode_texte->get<std::string>()
                               : "lot";

  // The cap on social-network contests over the last 24 hours.
  plan.plafond = base::entier_reglage_ou(options, "social_par_jour", 10);
  // The cap is on by default; plafond 0 or below switches it off.
  const bool plafonne =
      vrai(options.value("limite_sociale_active", Document(true))) && plan.plafond > 0;
  // Remaining social openings: plafond 10 with 7 logged in the last 24 h gives 3; with 12 logged
  // it gives 0, never a negative value.
  const std::optional<std::int64_t> permis =
      plafonne ? std::optional(std::max<std::int64_t>(plan.plafond - store.compter_social_24h(), 0))
               : std::nullopt;
  plan.prochain = prochain_lot(retenus, store.deja_ouverts(), mode, taille, permis);
  return plan;
}

// The profiles the pages go to, and so the tabs each contest makes.
std::size_t profils_par_concours(const Plan& plan) {
  // With 3 launched profiles, 4 contests make 12 tabs; outside multi mode, or when no profile is
  // launched, each contest makes one tab.
  return plan.multi && plan.profils_lances > 0 ? plan.profils_lances : 1;
}

std::span<const std::string> candidats_de(const Lancement& lancement) {
  // An empty lancement.candidats_chrome means the default Chrome paths are searched.
  return lancement.candidats_chrome.value_or(std::span<const std::string>(browser::CHEMINS_CHROME));
}

// Marks the opening as under way for as long as it lives.
class OuvertureEnCours {
 public:
  // A null etat makes the guard do nothing, and its progress callback stays empty.
  OuvertureEnCours(EtatOuverture* etat, std::size_t profils, std::size_t onglets) : etat_(etat) {
    if (etat_) etat_->commencer(profils, onglets);
  }
  // finir also runs when the launcher throws, so the state never stays marked as in progress after
  // lancer leaves.
  ~OuvertureEnCours() {
    if (etat_) etat_->finir();
  }
  // Copying is disabled so that finir cannot run twice for one opening.
  OuvertureEnCours(const OuvertureEnCours&) = delete;
  OuvertureEnCours& operator=(const OuvertureEnCours&) = delete;

  browser::SuiviOuverture suivi() const {
    if (!etat_) return {};
    // The callback captures the state pointer, not the guard, and forwards each progress step
    // under the state's lock.
    return [etat = etat_](const browser::Avancement& a) { etat->avancer(a); };
  }

 private:
  EtatOuverture* etat_;
};

}  // namespace

void EtatOuverture::commencer(std::size_t profils, std::size_t onglets) {
  std::lock_guard verrou(verrou_);
  en_cours_ = true;
  // Sets the progress to its starting figures with the given totals, before the launcher reports
  // any step.
  avancement_ = {1, profils, 0, onglets};
}

void EtatOuverture::avancer(const browser::Avancement& avancement) {
  std::lock_guard verrou(verrou_);
  avancement_ = avancement;
}

void EtatOuverture::finir() {
  std::lock_guard verrou(verrou_);
  // avancement_ is left untouched, so document() still shows the last opening's figures once it is
  // over.
  en_cours_ = false;
}

Document EtatOuverture::document() const {
  std::lock_guard verrou(verrou_);
  return {{"en_cours", en_cours_},
          {"profil", avancement_.profil},
          {"profils", avancement_.profils},
          {"onglet", avancement_.onglet},
          {"onglets", avancement_.onglets}};
}

Document prochaine_ouverture(const store::Dossiers& dossiers, store::LocalStore& store) {
  const Plan plan = planifier(dossiers, store, analysis::aujourdhui_local());
  const Document& lot = plan.prochain.lot;
  // web is whatever is not social, so web + sociaux always equals concours.
  const auto sociaux = std::ranges::count_if(lot, est_social);
  const auto nombre = static_cast<std::int64_t>(lot.size());
  return {{"ok", true},
          {"concours", nombre},
          {"web", nombre - sociaux},
          {"sociaux", sociaux},
          {"reportes", plan.prochain.reportes},
          {"sans_adresse", plan.prochain.sans_adresse.size()},
          {"profils", profils_par_concours(plan)},
          {"onglets", lot.size() * profils_par_concours(plan)}};
}

Document ouvrir_un_concours(const store::Dossiers& dossiers, const Document& requete,
                            const Lancement& lancement) {
  // A non-object request is treated like a missing url and refused the same way.
  const auto url = requete.is_object() ? requete.find("url") : requete.end();
  // The address must be a string, no longer than TAILLE_MAX_ADRESSE and accepted by
  // browser::lancable; Refus defaults to status 400.
  if (url == requete.end() || !url->is_string() ||
      url->get_ref<const std::string&>().size() > TAILLE_MAX_ADRESSE ||
      !browser::lancable(url->get_ref<const std::string&>()))
    throw Refus("Adresse non valide : ce concours ne peut pas être ouvert.");
  // In the profile an opening would use first.
  const Document cfg = store::charger_config(dossiers);
  const Document& options = section(cfg, "options");
  // Falls back to the single profile; in multi mode only string entries are passed on, and the
  // first one profils_retenus keeps wins when there is one.
  std::string profil(texte_de(options, "profil_chrome"));
  const auto profils = options.find("profils_chrome");
  if (vrai(options.value("multi_profil_actif", Document(false))) && profils != options.end() &&
      profils->is_array()) {
    std::vector<std::string> noms;
    for (const Document& p : *profils)
      if (p.is_string()) noms.push_back(p.get<std::string>());
    if (const auto retenus = browser::profils_retenus(noms); !retenus.empty())
      profil = retenus.front();
  }
  // No progress callback is passed, and nothing is written to the store: it opens the one page
  // only.
  if (!browser::ouvrir_urls({url->get<std::string>()}, "chrome", profil, candidats_de(lancement)))
    return {{"ok", false}, {"message", CHROME_INTROUVABLE}};
  return {{"ok", true}, {"message", "Page du concours ouverte dans Chrome."}};
}

namespace {

// The answer when the next batch is empty: the cap that held contests back, else the suggestions
// that wait for validation, else nothing to open.
Document rien_a_ouvrir(const Plan& plan, store::LocalStore& store,
                       std::chrono::year_month_day aujourdhui) {
  // The cap comes first: a batch emptied by the cap explains itself even when suggestions also
  // wait.
  if (plan.prochain.reportes > 0)
    return {{"ok", true},
            {"ouverts", 0},
            {"message", message_plafond(plan.plafond, plan.prochain.reportes)}};
  // Suggestions only open once validated: say where they wait rather than "nothing".
  std::int64_t en_attente = 0;
  try {
    en_attente = suggestions_en_attente(plan.cfg, plan.liste, store, aujourdhui);
  } catch (const std::exception&) {
    // Only a hint: a list or a setting the triage page could not read must not turn
    // "nothing to open" into a failure.
  }
  if (en_attente > 0)
    return {{"ok", true},
            {"ouverts", 0},
            {"message",
             "Rien à ouvrir : " + std::to_string(en_attente) +
                 (en_attente > 1 ? " concours suggérés attendent" : " concours suggéré attend") +
                 " votre validation dans « Choix des lots »."},
            {"suggestions_en_attente", en_attente}};
  // Also reached when reading the suggestions failed, since the count then stays 0.
  return {{"ok", true}, {"ouverts", 0}, {"message", RIEN_A_OUVRIR}};
}

struct Lance {
  bool reussi = false;
  // In multi mode all the set names are joined, empty ones included, not only the launched
  // profiles.
  std::string profils;  // as recorded with the opened contests
};

// Opens the batch's pages in Chrome, in each profile of the plan or in the one profile set,
// reporting the progress to the opening's state meanwhile.
Lance lancer(const Plan& plan, const Lancement& lancement) {
  // The guard lives until lancer returns, so the state is finished once the launcher is done or
  // has thrown.
  const OuvertureEnCours en_cours(lancement.etat, profils_par_concours(plan),
                                  plan.prochain.lot.size() * profils_par_concours(plan));
  Lance lance;
  if (plan.multi) {
    lance.reussi = browser::ouvrir_multi_profil(plan.prochain.adresses, "chrome", plan.profils,
                                                candidats_de(lancement), en_cours.suivi());
    for (std::size_t i = 0; i < plan.profils.size(); ++i)
      lance.profils += (i == 0 ? "" : ", ") + plan.profils[i];
  } else {
    const std::string profil(texte_de(section(plan.cfg, "options"), "profil_chrome"));
    lance.reussi = browser::ouvrir_urls(plan.prochain.adresses, "chrome", profil,
                                        candidats_de(lancement), en_cours.suivi());
    // An empty profil_chrome is recorded as "profil par défaut".
    lance.profils = profil.empty() ? "profil par défaut" : profil;
  }
  return lance;
}

// The answer after the batch opened: how many contests, in how many profiles and tabs, and the
// social contests the cap held back.
Document lot_ouvert(const Plan& plan) {
  const std::size_t concours = plan.prochain.lot.size();
  // 4 contests in 4 launched profiles read "4 concours ouverts dans 4 profils (16 onglets).";
  // otherwise the count is given as tabs.
  const bool plusieurs_profils = plan.multi && plan.profils_lances > 0;
  const std::size_t onglets = concours * profils_par_concours(plan);
  std::string message = plusieurs_profils ? message_multi_profil(concours, plan.profils_lances)
                                          : std::to_string(concours) + " onglet(s) ouvert(s).";
  if (plan.prochain.reportes > 0)
    message += " ⚠️ " + std::to_string(plan.prochain.reportes) +
               " concours social(aux) reporté(s) (plafond anti-bannissement atteint).";
  return {{"ok", true},
          {"ouverts", static_cast<std::int64_t>(concours)},
          {"message", std::move(message)},
          {"onglets", static_cast<std::int64_t>(onglets)}};
}

}  // namespace

Document ouvrir_prochain_lot(const store::Dossiers& dossiers, store::LocalStore& store,
                             OuvertsRecents& ouverts_recents, const Lancement& lancement) {
  const auto aujourdhui = analysis::aujourdhui_local();
  const Plan plan = planifier(dossiers, store, aujourdhui);
  const Document& lot = plan.prochain.lot;
  Document reponse;
  if (lot.empty()) {
    reponse = rien_a_ouvrir(plan, store, aujourdhui);
  } else {
    // Remembered before the launch, and kept when it fails: the pages may have opened anyway.
    ouverts_recents.marquer_ouverts(lot);
    const Lance lance = lancer(plan, lancement);
    // A failed launch returns at once: nothing is recorded in the store, nothing is logged against
    // the cap, and the sans_adresse note is not added.
    if (!lance.reussi) return {{"ok", false}, {"message", CHROME_INTROUVABLE}};
    store.marquer_ouvert(lot, lance.profils);
    // Logging the social count is what compter_social_24h later subtracts from the cap.
    if (const auto sociaux = std::ranges::count_if(lot, est_social); sociaux > 0)
      store.log_social(sociaux);
    reponse = lot_ouvert(plan);
  }
  // The contests passed over for want of an address are named in every answer.
  const auto& sans_adresse = plan.prochain.sans_adresse;
  if (!sans_adresse.empty()) {
    // Every path that reaches this line has set message to a string, so get<std::string> holds.
    reponse["message"] = reponse["message"].get<std::string>() + message_sans_adresse(sans_adresse);
    reponse["sans_adresse"] = sans_adresse;
  }
  return reponse;
}

}  // namespace ludavia::triage
