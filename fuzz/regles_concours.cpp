// The contest rules over contest records made from the input: a JSON text (a list of records,
// one record, or {"concours": [...], "options": {...}} as the list and the settings come), or,
// for any other bytes, lines taken in turn as the fields of up to six records. Each rule is held
// to what it promises: the fast readers of amounts, keywords, places, networks and signatures
// give what their plain definition over ICU gives (the amount rule's regular expression and the
// price rows tried one after the other, both shared with the tests; the whole text lower- or
// upper-cased, NFKD, NFD), the record overloads agree with the text ones, and the list without
// duplicates is made of the list's own records.
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/doublons.h"
#include "analysis/expiration.h"
#include "analysis/lieux.h"
#include "analysis/reseaux.h"
#include "analysis/suggestion.h"
#include "analysis/themes.h"
#include "analysis/valeur_lot.h"
#include "base/champs.h"
#include "base/lecture_json.h"
#include "base/unicode.h"
#include "base/url.h"
#include "browser/chrome_orchestrator.h"
#include "comparaison.h"
#include "reference_valeur_lot.h"
#include "triage/triage.h"

namespace {

namespace an = ludavia::analysis;
namespace ba = ludavia::base;
namespace ref = ludavia::essais;
using ludavia::fuzz::Document;
using ludavia::fuzz::echec;
using ludavia::fuzz::identiques;
using ludavia::fuzz::montrer;

constexpr const char* CHAMPS[] = {"titre",      "lot",      "principe",          "conditions",
                                  "url_finale", "date_fin", "participation_url", "id"};
// Records checked one by one, and the longest list given to the duplicates rule.
constexpr std::size_t CONCOURS_MAX = 6;
constexpr std::size_t LISTE_MAX = 16;

// --- The plain definitions, over ICU. ---------------------------------------------------------

icu::UnicodeString unicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// What a blacklist entry loses at its ends when it is read: white space, and the four
// separators 0x1C to 0x1F as well.
bool blanc_de_bord(UChar32 c) { return u_isUWhiteSpace(c) || (c >= 0x1C && c <= 0x1F); }

std::string utf8(const icu::UnicodeString& u) {
  std::string s;
  u.toUTF8String(s);
  return s;
}

std::string majuscules(std::string_view s) {
  auto u = unicode(s);
  u.toUpper(icu::Locale::getRoot());
  return utf8(u);
}

// NFKD, what is not ASCII dropped, lower case.
std::string normalise(std::string_view s) {
  std::string sortie;
  for (const char c : ba::nfkd(s)) {
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    sortie += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return sortie;
}

bool sur_domaine(std::string_view domaine, std::string_view reference) {
  return !reference.empty() && !domaine.empty() &&
         (domaine == reference ||
          (domaine.ends_with(reference) && domaine.size() > reference.size() &&
           domaine[domaine.size() - reference.size() - 1] == '.'));
}

// The network of the rules, its keywords looked for in the texts upper-cased whole.
std::optional<std::string_view> reseau(std::string_view titre, std::string_view principe,
                                       std::string_view conditions, std::string_view url_finale) {
  const std::string texte =
      majuscules(titre) + " " + majuscules(principe) + " " + majuscules(conditions);
  const std::string domaine = ba::domaine_de(url_finale);
  const auto contient = [&](std::string_view mot) {
    return !mot.empty() && texte.find(mot) != std::string::npos;
  };
  for (const auto& regle : an::REGLES_RESEAUX) {
    if (std::ranges::any_of(regle.mots, contient)) return regle.reseau;
    if (std::ranges::any_of(regle.domaines, [&](auto d) { return sur_domaine(domaine, d); }))
      return regle.reseau;
  }
  if (std::ranges::any_of(an::MOTIFS_SOCIAL, contient)) return an::AUTRE;
  return std::nullopt;
}

// The first place of the table in the normalised text, when the text says presence is needed.
std::optional<an::LieuDetecte> lieu(std::string_view texte) {
  const std::string n = normalise(texte);
  if (std::ranges::none_of(an::INDICES_SUR_PLACE,
                           [&](auto indice) { return n.find(indice) != std::string::npos; }))
    return std::nullopt;
  for (const auto& region : an::VILLES_PAR_REGION)
    for (const auto nom : region.lieux)
      if (n.find(normalise(nom)) != std::string::npos) return an::LieuDetecte{nom, region.region};
  return std::nullopt;
}

// Lower case, NFD, marks removed, a to z kept and all else a separator; the six smallest
// distinct words of four letters or more that are not filler words.
std::string signature(std::string_view lot) {
  std::string texte = ba::sans_marques(ba::nfd(ba::minuscules(lot)));
  for (char& c : texte)
    if (c < 'a' || c > 'z') c = ' ';
  std::set<std::string> mots;
  for (std::size_t debut = 0; debut < texte.size();) {
    const auto fin = std::min(texte.find(' ', debut), texte.size());
    const std::string mot = texte.substr(debut, fin - debut);
    if (mot.size() >= 4 && std::ranges::find(an::MOTS_VIDES, mot) == an::MOTS_VIDES.end())
      mots.insert(mot);
    debut = fin + 1;
  }
  std::string s;
  std::size_t gardes = 0;
  for (auto mot = mots.begin(); mot != mots.end() && gardes < 6; ++mot, ++gardes)
    s += (s.empty() ? "" : " ") + *mot;
  return s;
}

// --- The input. -------------------------------------------------------------------------------

struct Entree {
  Document concours = Document::array();
  Document options = Document::object();
};

Entree lire_entree(std::string_view octets) {
  Entree e;
  try {
    Document d = ludavia::base::lire_json(octets);
    if (d.is_object() && d.contains("concours")) {
      e.concours = d["concours"].is_array() ? d["concours"] : Document::array({d["concours"]});
      e.options = ba::section(d, "options");
    } else {
      e.concours = d.is_array() ? d : Document::array({d});
    }
    if (e.concours.size() > LISTE_MAX)
      e.concours.erase(e.concours.begin() + LISTE_MAX, e.concours.end());
    return e;
  } catch (const std::exception&) {
  }
  // Lines, in turn the fields of one record after another.
  e.options = {{"sites_exclus", {"exemple-exclu.fr", " Jeux.Exemple.COM "}},
               {"mes_regions", {"Bretagne", "Île-de-France"}},
               {"seuil_valeur_euros", 100}};
  std::size_t champ = 0;
  Document concours = Document::object();
  while (!octets.empty() && e.concours.size() < CONCOURS_MAX) {
    const auto fin = std::min(octets.find('\n'), octets.size());
    concours[CHAMPS[champ]] = std::string(octets.substr(0, fin));
    octets.remove_prefix(std::min(fin + 1, octets.size()));
    if (++champ == std::size(CHAMPS) || octets.empty()) {
      e.concours.push_back(std::move(concours));
      concours = Document::object();
      champ = 0;
    }
  }
  return e;
}

// --- The checks. ------------------------------------------------------------------------------

bool memes_lieux(const std::optional<an::LieuDetecte>& a, const std::optional<an::LieuDetecte>& b) {
  return a.has_value() == b.has_value() && (!a || (a->lieu == b->lieu && a->region == b->region));
}

std::string texte_du_lieu(const std::optional<an::LieuDetecte>& l) {
  return l ? std::string(l->lieu) + " (" + std::string(l->region) + ")" : "aucun";
}

void verifier_textes(std::string_view t) {
  std::string bas;
  ba::ajouter_minuscules(t, bas);
  if (bas != ba::minuscules(t)) echec("ajouter_minuscules diffère de minuscules");
  if (ba::normalise_simple(t) != normalise(t))
    echec("normalise_simple donne « " + ba::normalise_simple(t) + " » au lieu de « " +
          normalise(t) + " »");
}

void verifier_concours(const Document& c, const Document& options) {
  const auto champ = [&](const char* cle) { return ba::texte_de(c, cle); };
  const std::string_view titre = champ("titre"), lot = champ("lot"), principe = champ("principe"),
                         conditions = champ("conditions"), url_finale = champ("url_finale");
  const Document absent;
  const Document& lot_json = c.is_object() && c.contains("lot") ? c["lot"] : absent;
  const Document& titre_json = c.is_object() && c.contains("titre") ? c["titre"] : absent;
  for (const std::string_view t : {titre, lot, principe, conditions}) verifier_textes(t);

  // The value: the largest amount stated, else the estimate from the keywords.
  const std::int64_t declare = an::valeur_lot(lot, false);
  if (const std::int64_t attendu = ref::montant_selon_le_motif(lot); declare != attendu)
    echec("montant " + std::to_string(declare) + " au lieu de " + std::to_string(attendu));
  const std::int64_t estime = an::estimer_valeur(lot);
  if (const std::int64_t attendu = ref::estimation_une_ligne_apres_l_autre(lot); estime != attendu)
    echec("estimation " + std::to_string(estime) + " au lieu de " + std::to_string(attendu));
  const std::int64_t valeur = an::valeur_lot(lot);
  if (valeur != (declare != 0 ? declare : estime) || valeur != an::valeur_lot(lot_json) ||
      estime != an::estimer_valeur(lot_json) || declare != an::valeur_lot(lot_json, false))
    echec("valeur du lot incohérente : " + std::to_string(valeur));

  // The network.
  const auto r = an::reseau_social(c);
  const auto attendu = reseau(titre, principe, conditions, url_finale);
  if (r != attendu)
    echec("réseau " + std::string(r.value_or("aucun")) + " au lieu de " +
          std::string(attendu.value_or("aucun")));

  // The place, from the four texts apart or joined.
  const auto l = an::lieu_du_concours(c);
  const std::string joints = std::string(titre) + " " + std::string(lot) + " " +
                             std::string(conditions) + " " + std::string(principe);
  const auto l_joints = an::lieu_detecte(joints);
  const auto l_attendu = lieu(joints);
  if (!memes_lieux(l, l_attendu) || !memes_lieux(l_joints, l_attendu))
    echec("lieu " + texte_du_lieu(l) + " / " + texte_du_lieu(l_joints) + " au lieu de " +
          texte_du_lieu(l_attendu));
  if (l) (void)an::lieu_avec_region(l->lieu, l->region);

  // The signature of duplicates.
  const std::string sig = an::signature_lot(titre, lot);
  if (sig != signature(lot))
    echec("signature « " + sig + " » au lieu de « " + signature(lot) + " »");
  if (sig != an::signature_lot(titre_json, lot_json)) echec("signature du champ JSON");

  // The themes.
  const std::string enjeu = an::lot_a_enjeu(lot);
  if (!enjeu.empty() && normalise(lot).find(enjeu) == std::string::npos)
    echec("mot à enjeu « " + enjeu + " » absent du lot");
  static const std::set<std::string> THEMES = {"",     "high-tech", "voyage", "maison",
                                               "mode", "argent",    "loisirs"};
  if (!THEMES.contains(an::categorie_theme(titre, lot))) echec("thème inconnu");

  // The suggestion, and a blacklist naming the contest's own site.
  std::int64_t seuil = 50;
  try {
    seuil = ba::entier_reglage(options, "seuil_valeur_euros", 50, std::nullopt);
  } catch (const ba::ReglageIllisible&) {
  }
  const Document& sites = ba::liste_reglage(options, "sites_exclus");
  const Document& regions = ba::liste_reglage(options, "mes_regions");
  const auto s =
      an::suggerer_decision(titre, lot, principe, conditions, url_finale, sites, seuil, regions);
  if (s.decision != "manuel" && s.decision != "aucune") echec("décision " + s.decision);
  const std::string domaine = ba::domaine_de(url_finale);
  const icu::UnicodeString d = unicode(domaine);
  const bool sans_blancs_autour = !domaine.empty() && !blanc_de_bord(d.char32At(0)) &&
                                  !blanc_de_bord(d.char32At(d.moveIndex32(d.length(), -1)));
  if (sans_blancs_autour && !an::site_exclu_tri(url_finale, Document::array({domaine})))
    echec("site « " + domaine + " » non exclu par lui-même");

  // Closed contests stay closed as days go by.
  using namespace std::chrono;
  const year_month_day jours[] = {2000y / 1 / 1, 2026y / 6 / 15, 2026y / 6 / 16, 9999y / 12 / 31};
  bool expire = false;
  for (const auto jour : jours) {
    const bool maintenant = an::est_expire(c, jour);
    if (expire && !maintenant) echec("concours rouvert le " + std::string(champ("date_fin")));
    expire = maintenant;
  }

  // The page to open is one of the record's own addresses, fit for a browser.
  if (const auto adresse = ludavia::triage::adresse_a_ouvrir(c)) {
    if ((*adresse != url_finale && *adresse != champ("participation_url")) ||
        !ludavia::browser::lancable(*adresse))
      echec("adresse à ouvrir « " + *adresse + " »");
  }
}

void verifier_doublons(const Document& liste) {
  const Document gardes = an::dedupe_concours(liste);
  if (!identiques(an::dedupe_concours(Document(liste)), gardes))
    echec("sans doublons, par copie et par déplacement : " + montrer(gardes));
  if (!identiques(an::dedupe_concours(gardes), gardes))
    echec("une liste sans doublons en a encore : " + montrer(gardes));
  if (gardes.size() > (liste.is_array() ? liste.size() : 0)) echec("plus de concours gardés");
  for (const Document& garde : gardes)
    if (std::ranges::none_of(liste, [&](const Document& c) { return identiques(c, garde); }))
      echec("concours gardé qui n'était pas dans la liste : " + montrer(garde));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const Entree e = lire_entree(std::string_view(reinterpret_cast<const char*>(donnees), taille));
  std::size_t n = 0;
  for (const Document& c : e.concours) {
    if (++n > CONCOURS_MAX) break;
    verifier_concours(c, e.options);
  }
  verifier_doublons(e.concours);
  return 0;
}
