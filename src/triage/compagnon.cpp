#include "triage/compagnon.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <stdexcept>

#include "base/champs.h"
#include "base/url.h"
#include "server_client/api_client.h"
#include "store/config.h"

namespace ludavia::triage {

namespace {

using base::texte_de;

std::string sans_barres_finales(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

// True when the text holds nothing but whitespace (or nothing at all).
bool que_des_blancs(std::string_view s) {
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
    UChar32 c;
    U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
    if (c < 0 || !u_isspace(c)) return false;
  }
  return true;
}

// The first `n` characters of a UTF-8 text.
std::string debut(std::string_view s, int n) {
  int32_t fin = 0;
  for (int k = 0; k < n && fin < static_cast<int32_t>(s.size()); ++k)
    U8_FWD_1(s.data(), fin, static_cast<int32_t>(s.size()));
  return std::string(s.substr(0, static_cast<std::size_t>(fin)));
}

// A member of the status report: missing or null is the empty text, a text is itself; any
// other value is refused rather than written into the tracking database.
std::string texte_du_rapport(const Document& requete, const char* cle) {
  const auto it = requete.find(cle);
  if (it == requete.end() || it->is_null()) return {};
  if (!it->is_string())
    throw std::invalid_argument(std::string("« ") + cle + " » invalide : texte attendu.");
  return it->get<std::string>();
}

Document champ_ou_vide(const Document& concours, const char* cle) {
  const auto it = concours.find(cle);
  return it != concours.end() ? *it : Document("");
}

}  // namespace

std::optional<Document> concours_pour_url(const store::Dossiers& dossiers, store::LocalStore& store,
                                          std::string_view url) {
  const auto page = base::decouper_url(url);
  if (!page) throw std::invalid_argument("Adresse de page illisible : " + std::string(url));
  const std::string hote_cible = base::domaine_de(url);
  const std::string chemin_cible = sans_barres_finales(chemin_sans_parametres(page->chemin));
  if (hote_cible.empty()) return std::nullopt;

  Document liste;
  try {
    liste = concours_serveur(store::charger_config(dossiers), store);
  } catch (const server_client::ErreurAPI&) {
    return std::nullopt;
  }

  const std::string page_exacte = sans_barres_finales(url);
  const Document* candidat = nullptr;
  for (const Document& concours : liste) {
    for (const char* champ : {"participation_url", "url_finale"}) {
      const std::string_view adresse = texte_de(concours, champ);
      if (adresse.empty()) continue;
      // The same address wins at once, even over a contest found earlier by inclusion.
      if (sans_barres_finales(adresse) == page_exacte) return concours;
      if (candidat || base::domaine_de(adresse) != hote_cible) continue;
      const auto decoupee = base::decouper_url(adresse);
      if (!decoupee) continue;
      const std::string chemin = sans_barres_finales(chemin_sans_parametres(decoupee->chemin));
      // Root paths, empty once their "/" is gone, would make every page of the site match.
      if (chemin.empty() || chemin_cible.empty()) continue;
      if (chemin.find(chemin_cible) != std::string::npos ||
          chemin_cible.find(chemin) != std::string::npos)
        candidat = &concours;
    }
  }
  return candidat ? std::optional<Document>(*candidat) : std::nullopt;
}

Document reponses_pour_url(const store::Dossiers& dossiers, store::LocalStore& store,
                           std::string_view url) {
  const auto concours = concours_pour_url(dossiers, store, url);
  if (!concours) return nullptr;
  const auto it = concours->find("reponses");
  if (it == concours->end() || !it->is_string() ||
      que_des_blancs(it->get_ref<const std::string&>()))
    return nullptr;
  return {{"reponses", *it},
          {"titre", champ_ou_vide(*concours, "titre")},
          {"principe", champ_ou_vide(*concours, "principe")}};
}

Document est_concours(const store::Dossiers& dossiers, store::LocalStore& store,
                      const OuvertsRecents& ouverts, std::string_view url) {
  const Document non = {{"concours", false}, {"titre", ""}, {"participation_url", ""}};
  try {
    // Pages we did not just open are answered from memory, without asking the server.
    if (!ouverts.est_recemment_ouvert(url)) return non;
    const auto concours = concours_pour_url(dossiers, store, url);
    const auto cle = ouverts.participation_pour_url(url);
    const std::string_view titre = concours ? texte_de(*concours, "titre") : "";
    // The tab may have been redirected: the key of the page we opened is the surer one.
    const std::string_view participation_url = cle        ? std::string_view(*cle)
                                               : concours ? texte_de(*concours, "participation_url")
                                                          : "";
    return {{"concours", true}, {"titre", titre}, {"participation_url", participation_url}};
  } catch (const std::exception&) {
    return non;
  }
}

Document reponses(const store::Dossiers& dossiers, store::LocalStore& store, std::string_view url) {
  try {
    return {{"resultat", reponses_pour_url(dossiers, store, url)}};
  } catch (const std::exception&) {
    return {{"resultat", nullptr}};
  }
}

Document assistant_autorise(const store::Dossiers& dossiers) {
  const Document cfg = store::charger_config(dossiers);
  const Document& options = base::section(cfg, "options");
  const auto it = options.find("assistant_actif");
  const bool actif = it != options.end() && base::vrai(*it);
  return {{"autorise", actif}, {"assistant", actif}};
}

Document enregistrer_statut(const store::Dossiers& dossiers, store::LocalStore& store,
                            const OuvertsRecents& ouverts, const Document& requete) {
  if (!requete.is_object())
    throw std::invalid_argument("Rapport de participation illisible : objet JSON attendu.");
  const std::string statut = texte_du_rapport(requete, "statut");
  std::string cle = texte_du_rapport(requete, "participation_url");
  const std::string url = texte_du_rapport(requete, "url");
  // Counted in characters: a UTF-8 continuation byte starts none.
  const auto caracteres =
      std::ranges::count_if(statut, [](unsigned char c) { return (c & 0xC0) != 0x80; });
  if (static_cast<std::size_t>(caracteres) > LONGUEUR_MAX_STATUT)
    throw Refus("Statut trop long : 64 caractères au plus.");
  if (cle.size() > TAILLE_MAX_ADRESSE || url.size() > TAILLE_MAX_ADRESSE)
    throw Refus(ADRESSE_TROP_LONGUE);

  if (cle.empty() && !url.empty()) cle = ouverts.participation_pour_url(url).value_or("");
  if (cle.empty() && !url.empty()) {
    if (const auto concours = concours_pour_url(dossiers, store, url)) {
      cle = texte_de(*concours, "participation_url");
      // A contest without a key has no row to write to: it is reported as ignored below.
      if (!cle.empty()) {
        Document ouvert = Document::object();
        ouvert["id"] = concours->contains("id") ? concours->at("id") : Document(nullptr);
        ouvert["participation_url"] = cle;
        ouvert["titre"] = champ_ou_vide(*concours, "titre");
        ouvert["lot"] = champ_ou_vide(*concours, "lot");
        store.marquer_ouvert(Document::array({ouvert}));
      }
    } else if (statut == "valide") {
      // A participation on a page we know nothing of still deserves its row.
      cle = url;
      Document ouvert = Document::object();
      ouvert["id"] = nullptr;
      ouvert["participation_url"] = url;
      ouvert["titre"] = debut(url, 80);
      ouvert["lot"] = "";
      store.marquer_ouvert(Document::array({ouvert}));
    }
  }
  if (cle.empty()) return {{"ok", true}, {"ignore", true}};

  store.marquer_statut(cle, statut);
  return {{"ok", true}};
}

}  // namespace ludavia::triage
