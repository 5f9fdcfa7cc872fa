#include "triage/triage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/doublons.h"
#include "analysis/lieux.h"
#include "analysis/reseaux.h"
#include "analysis/suggestion.h"
#include "analysis/themes.h"
#include "analysis/valeur_lot.h"
#include "base/champs.h"
#include "browser/chrome_orchestrator.h"
#include "server_client/api_client.h"

namespace ludavia::triage {

namespace {

using base::entier_reglage;
using base::liste_reglage;
using base::section;
using base::texte_de;

// The fields every contest record carries (their values may be empty texts).
constexpr std::array<std::string_view, 7> CHAMPS_OBLIGATOIRES = {
    "id", "titre", "lot", "principe", "conditions", "url_finale", "participation_url"};

void verifier_champs(const Document& concours) {
  if (!concours.is_object()) throw std::runtime_error("Concours reçu illisible : objet attendu.");
  for (const std::string_view nom : CHAMPS_OBLIGATOIRES)
    if (!concours.contains(nom))
      throw std::runtime_error("Concours reçu sans le champ « " + std::string(nom) + " ».");
}

// The settings of one list, read afresh from the configuration.
struct Reglages {
  Document cfg;
  Document sites_exclus;
  Document mes_regions;
  std::int64_t seuil_valeur = 50;
  std::int64_t valeur_min = 0;
  std::int64_t seuil_priorite = 0;
  std::int64_t seuil_social = 0;
  std::vector<std::string> reseaux_bloques;
  std::vector<std::string> categories;
};

Reglages lire_reglages(Document cfg) {
  Reglages r;
  r.cfg = std::move(cfg);
  const Document& options = section(r.cfg, "options");
  // Read now so that an unreadable value fails the list before the server is asked.
  entier_reglage(options, "depuis_jours", 3, std::nullopt);
  r.seuil_valeur = entier_reglage(options, "seuil_valeur_euros", 50, std::nullopt);
  r.valeur_min = entier_reglage(options, "filtre_valeur_min", 0, 0);
  r.seuil_priorite = entier_reglage(options, "seuil_priorite_euros", 0, 0);
  r.seuil_social = base::entier_reglage_ou(options, "seuil_social_euros", 0);
  r.sites_exclus = liste_reglage(options, "sites_exclus");
  r.mes_regions = liste_reglage(options, "mes_regions");
  r.reseaux_bloques = analysis::reseaux_bloques_de(options);
  for (const Document& c : liste_reglage(options, "filtres_categories"))
    if (c.is_string()) r.categories.push_back(c.get<std::string>());
  // Before several categories could be chosen, one name was kept under an older key.
  if (liste_reglage(options, "filtres_categories").empty()) {
    const std::string_view ancienne = texte_de(options, "filtre_categorie");
    if (!ancienne.empty()) r.categories.emplace_back(ancienne);
  }
  return r;
}

// The network as the main page names it, for a reason shown to the user.
std::string nom_reseau(std::string_view reseau) {
  static constexpr std::pair<std::string_view, std::string_view> NOMS[] = {
      {"facebook", "Facebook"}, {"instagram", "Instagram"}, {"twitter", "X (Twitter)"},
      {"tiktok", "TikTok"},     {"snapchat", "Snapchat"},   {"youtube", "YouTube"}};
  for (const auto& [cle, nom] : NOMS)
    if (cle == reseau) return std::string(nom);
  return "autre réseau social";
}

bool non_vide(const Document& ligne, const char* cle) {
  const auto it = ligne.find(cle);
  return it != ligne.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// The field's text moved out of the record, or an empty text when it has none.
Document prendre_texte(Document& concours, const char* cle) {
  const auto it = concours.find(cle);
  return it != concours.end() && it->is_string() ? std::move(*it) : Document("");
}

// The contest list, and when asked for, the first-seen dates of the whole table (none when
// recording them failed).
struct ListeDuServeur {
  Document concours;
  std::optional<std::unordered_map<std::string, std::string>> dates;
};

ListeDuServeur liste_du_serveur(const Document& cfg, store::LocalStore& store, bool avec_dates) {
  const Document& serveur = section(cfg, "serveur");
  const std::int64_t depuis_jours =
      entier_reglage(section(cfg, "options"), "depuis_jours", 3, std::nullopt);
  ListeDuServeur liste{analysis::dedupe_concours(server_client::concours_du_jour(
                           texte_de(serveur, "url"), texte_de(serveur, "api_key"), depuis_jours)),
                       std::nullopt};
  try {
    std::vector<std::string> urls;
    urls.reserve(liste.concours.size());
    for (const Document& concours : liste.concours)
      urls.emplace_back(texte_de(concours, "participation_url"));
    if (avec_dates)
      liste.dates = store.enregistrer_vus_et_dates(urls);
    else
      store.enregistrer_vus(urls);
  } catch (const std::exception&) {
    // The dates only order the list on the page; the list itself must still be served.
  }
  return liste;
}

// One row of the list with the value it is ordered by.
struct Ligne {
  std::int64_t valeur;
  Document document;
};

// What the rules suggest for a contest without a stored decision: the suggestion of the value,
// the excluded sites and the regions, then the network kept for its prize, the least value and
// the chosen categories.
analysis::Suggestion suggestion_pour(const Reglages& reglages, const Document& concours,
                                     const std::optional<analysis::LieuDetecte>& lieu,
                                     std::int64_t valeur, std::optional<std::string_view> reseau) {
  const std::string_view titre = texte_de(concours, "titre");
  const std::string_view lot = texte_de(concours, "lot");
  analysis::Suggestion s = analysis::suggerer_decision(lot, texte_de(concours, "url_finale"), lieu,
                                                       valeur, reglages.sites_exclus,
                                                       reglages.seuil_valeur, reglages.mes_regions);
  if (s.decision == "aucune") return s;
  // Still here although its network is blocked: its prize is worth the risk to the user.
  if (reseau &&
      std::ranges::find(reglages.reseaux_bloques, *reseau) != reglages.reseaux_bloques.end())
    s.raison = "lot ≥ " + std::to_string(reglages.seuil_social) + "€ : gardé malgré " +
               nom_reseau(*reseau) + " bloqué";
  if (reglages.valeur_min != 0 && valeur < reglages.valeur_min)
    return {"aucune", "valeur < " + std::to_string(reglages.valeur_min) + " €"};
  if (!reglages.categories.empty() &&
      std::ranges::find(reglages.categories, analysis::categorie_theme(titre, lot)) ==
          reglages.categories.end())
    return {"aucune", "hors catégories choisies"};
  return s;
}

// The rows of `liste`, in the list's order; each record's fields are moved into its row.
std::vector<Ligne> construire_lignes(const Reglages& reglages, Document& liste,
                                     const std::unordered_map<std::string, Document>& suivi,
                                     const std::unordered_map<std::string, std::string>& dates,
                                     std::chrono::year_month_day aujourdhui) {
  std::vector<Ligne> lignes;
  lignes.reserve(liste.size());
  for (Document& concours : liste) {
    verifier_champs(concours);
    if (analysis::est_expire(concours, aujourdhui)) continue;
    const std::string_view lot = texte_de(concours, "lot");
    const std::string_view url_finale = texte_de(concours, "url_finale");
    const std::int64_t declare = analysis::valeur_lot(lot, false);
    const std::int64_t valeur = declare != 0 ? declare : analysis::estimer_valeur(lot);

    const auto reseau = analysis::reseau_social(concours);
    if (exclu_par_reseau(reseau, reglages.reseaux_bloques, reglages.seuil_social, valeur)) continue;

    const std::string url(texte_de(concours, "participation_url"));
    const auto suivi_it = suivi.find(url);
    const Document* stocke = suivi_it != suivi.end() ? &suivi_it->second : nullptr;
    if (stocke && non_vide(*stocke, "statut_participation")) continue;

    const auto lieu = analysis::lieu_du_concours(concours);
    const bool automatique = !(stocke && non_vide(*stocke, "decision"));
    analysis::Suggestion s =
        automatique ? suggestion_pour(reglages, concours, lieu, valeur, reseau)
                    : analysis::Suggestion{stocke->at("decision").get<std::string>(), ""};
    std::string decision = std::move(s.decision);
    std::string raison = std::move(s.raison);

    const char* categorie = reseau ? "social" : !url_finale.empty() ? "web" : "inconnu";
    std::optional<std::string> adresse = adresse_a_ouvrir(concours);
    const auto date = dates.find(url);

    Document ligne = Document::object();
    auto& membres = ligne.get_ref<Document::object_t&>();
    membres.reserve(18);
    membres.emplace_back("id", std::move(concours.at("id")));
    membres.emplace_back("titre", std::move(concours.at("titre")));
    membres.emplace_back("lot", std::move(concours.at("lot")));
    membres.emplace_back("participation_url", std::move(concours.at("participation_url")));
    membres.emplace_back("valeur", valeur);
    membres.emplace_back("valeur_estimee", declare == 0);
    membres.emplace_back("date_import", date != dates.end() ? date->second : std::string());
    membres.emplace_back("date_fin", prendre_texte(concours, "date_fin"));
    membres.emplace_back("date_ajout", prendre_texte(concours, "date_ajout"));
    membres.emplace_back("categorie", categorie);
    membres.emplace_back("decision", std::move(decision));
    membres.emplace_back("auto", automatique);
    membres.emplace_back("raison", std::move(raison));
    membres.emplace_back(
        "lieu",
        lieu ? Document(analysis::lieu_avec_region(lieu->lieu, lieu->region)) : Document(nullptr));
    const bool prioritaire = reglages.seuil_priorite != 0 && valeur >= reglages.seuil_priorite;
    membres.emplace_back("adresse_web", adresse.has_value());
    membres.emplace_back("prioritaire", prioritaire);
    membres.emplace_back("lien", adresse ? std::move(*adresse) : std::string());
    membres.emplace_back("reponses", prendre_texte(concours, "reponses"));
    lignes.push_back({valeur, std::move(ligne)});
  }
  return lignes;
}

}  // namespace

Document concours_serveur(const Document& cfg, store::LocalStore& store) {
  return liste_du_serveur(cfg, store, false).concours;
}

std::optional<std::string> adresse_a_ouvrir(const Document& concours) {
  for (const char* cle : {"url_finale", "participation_url"})
    if (const std::string_view url = texte_de(concours, cle); browser::lancable(url))
      return std::string(url);
  return std::nullopt;
}

bool exclu_par_reseau(std::optional<std::string_view> reseau,
                      const std::vector<std::string>& reseaux_bloques, std::int64_t seuil_social,
                      std::int64_t valeur) {
  if (!reseau || std::ranges::find(reseaux_bloques, *reseau) == reseaux_bloques.end()) return false;
  return seuil_social <= 0 || valeur < seuil_social;
}

Document triage_liste(const store::Dossiers& dossiers, store::LocalStore& store,
                      std::chrono::year_month_day aujourdhui) {
  const Reglages reglages = lire_reglages(store::charger_config(dossiers));
  ListeDuServeur liste = liste_du_serveur(reglages.cfg, store, true);
  const auto suivi = store.decisions_connues();
  const auto dates = liste.dates ? std::move(*liste.dates) : store.dates_import();
  std::vector<Ligne> lignes = construire_lignes(reglages, liste.concours, suivi, dates, aujourdhui);
  trier_par_priorite(lignes, reglages.seuil_priorite);

  Document resultat = Document::array();
  resultat.get_ref<Document::array_t&>().reserve(lignes.size());
  for (Ligne& l : lignes) resultat.push_back(std::move(l.document));
  return resultat;
}

std::int64_t suggestions_en_attente(const Document& cfg, Document liste, store::LocalStore& store,
                                    std::chrono::year_month_day aujourdhui) {
  const Reglages reglages = lire_reglages(cfg);
  const auto suivi = store.decisions_connues();
  std::int64_t n = 0;
  for (const Ligne& l : construire_lignes(reglages, liste, suivi, {}, aujourdhui))
    // One that could not be opened once validated is not worth sending the user to validate.
    if (l.document.at("auto") == true && l.document.at("decision") == "manuel" &&
        l.document.at("adresse_web") == true)
      ++n;
  return n;
}

namespace {

Document champ_ou(const Document& objet, const char* cle, Document defaut) {
  const auto it = objet.find(cle);
  return it != objet.end() ? *it : defaut;
}

}  // namespace

Document tester_connexion(const store::Dossiers& dossiers, const Document& requete) {
  if (!requete.is_object()) throw Refus("Requête illisible : objet JSON attendu.");
  std::int64_t depuis_jours = 3;
  try {
    depuis_jours =
        entier_reglage(section(store::charger_config(dossiers), "options"), "depuis_jours", 3, 3);
  } catch (const std::exception&) {
    // The test is about the server: an unreadable saved window falls back to its default.
  }
  try {
    depuis_jours = base::entier_reglage_ou(requete, "depuis_jours", depuis_jours);
  } catch (const base::ReglageIllisible& e) {
    throw Refus(e.what());
  }
  const auto nombre = analysis::dedupe_concours(
                          server_client::concours_du_jour(
                              texte_de(requete, "url"), texte_de(requete, "api_key"), depuis_jours))
                          .size();
  const std::string message =
      nombre == 0   ? "✅ Connexion réussie : aucun concours disponible pour l'instant."
      : nombre == 1 ? "✅ 1 concours disponible"
                    : "✅ " + std::to_string(nombre) + " concours disponibles";
  return {{"ok", true}, {"nombre", static_cast<std::int64_t>(nombre)}, {"message", message}};
}

namespace {

Refus refus(const std::string& message) { return Refus("Décision refusée : " + message); }

// Why a decision sent by a page cannot be stored as it is, if it cannot: an empty address would
// become a key matching no contest, and an object as title would be stored as its JSON text.
std::optional<std::string> defaut_de_decision(const Document& item) {
  if (!item.is_object()) return "objet JSON attendu.";
  const Document url = champ_ou(item, "participation_url", nullptr);
  if (!url.is_string() || url.get_ref<const std::string&>().empty())
    return "« participation_url » manquante ou vide.";
  const Document id = champ_ou(item, "id", nullptr);
  const bool id_numerique =
      id.is_null() || id.is_number_integer() ||
      (id.is_string() && !id.get_ref<const std::string&>().empty() &&
       std::all_of(id.get_ref<const std::string&>().begin(), id.get_ref<const std::string&>().end(),
                   [](char c) { return c >= '0' && c <= '9'; }));
  if (!id_numerique) return "« id » doit être un nombre entier.";
  for (const char* cle : {"titre", "lot"}) {
    const Document texte = champ_ou(item, cle, nullptr);
    if (texte.is_object() || texte.is_array() || texte.is_boolean())
      return std::string("« ") + cle + " » doit être un texte.";
  }
  return std::nullopt;
}

}  // namespace

Document enregistrer_une_decision(store::LocalStore& store, const Document& requete) {
  if (!requete.is_object()) throw std::invalid_argument("décision invalide");
  const Document decision = champ_ou(requete, "decision", nullptr);
  const std::string choix = decision.is_string() ? decision.get<std::string>() : std::string();
  if (choix != "manuel" && choix != "aucune") throw std::invalid_argument("décision invalide");
  if (const auto defaut = defaut_de_decision(requete)) throw refus(*defaut);
  const Document url = champ_ou(requete, "participation_url", nullptr);
  store.enregistrer_decision(champ_ou(requete, "id", nullptr), url.get<std::string>(),
                             champ_ou(requete, "titre", ""), champ_ou(requete, "lot", ""), choix);
  return {{"ok", true}};
}

Document enregistrer_des_decisions(store::LocalStore& store, const Document& requete) {
  const Document items =
      requete.is_object() ? champ_ou(requete, "items", Document::array()) : Document();
  // All checked before any is stored: a list is taken whole or not at all.
  if (items.is_array()) {
    for (const Document& item : items) {
      const Document decision = item.is_object() ? champ_ou(item, "decision", nullptr) : Document();
      // An item without a known decision is passed over, as the store does.
      if (decision != "manuel" && decision != "aucune") continue;
      if (const auto defaut = defaut_de_decision(item)) throw refus(*defaut);
    }
  }
  store.enregistrer_decisions(items);
  return {{"ok", true}};
}

}  // namespace ludavia::triage
