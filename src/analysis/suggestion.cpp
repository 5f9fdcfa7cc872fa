/*
 * Suggests how a contest should be handled. The answer is "aucune" when the final site falls under
 * a blacklist entry or the detected on-site place lies outside the user's regions. Otherwise it is
 * "manuel", with a reason naming a prize at or above the threshold, a prize keyword, or the plain
 * web form. The checks run in that order, so the first that holds supplies the reason.
 */
#include "analysis/suggestion.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "analysis/lieux.h"
#include "analysis/themes.h"
#include "analysis/valeur_lot.h"
#include "base/unicode.h"
#include "base/url.h"

namespace ludavia::analysis {

using base::domaine_de;
using base::minuscules;

namespace {

std::string_view sans_www_initial(std::string_view domaine) {
  if (domaine.starts_with("www.")) domaine.remove_prefix(4);
  return domaine;
}

// These are the ASCII characters that u_isspace counts as whitespace: tab to carriage return, and
// U+001C to space.
bool espace_ascii(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20); }

// Surrounding Unicode whitespace removed (the same set as the amount rule's, montants.h).
std::string sans_espaces_autour(std::string_view texte) {
  auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())));
  // Indices are UTF-16 units, and a supplementary character takes two, hence the steps of
  // U16_LENGTH.
  int32_t debut = 0, fin = u.length();
  while (debut < fin && u_isspace(u.char32At(debut))) debut += U16_LENGTH(u.char32At(debut));
  while (fin > debut && u_isspace(u.char32At(fin - 1))) fin -= U16_LENGTH(u.char32At(fin - 1));
  std::string sortie;
  u.tempSubStringBetween(debut, fin).toUTF8String(sortie);
  return sortie;
}

// A blacklist entry as a domain: a URL gives its host, anything else its trimmed lower case.
// `stockage` holds the domain when it is not a part of the entry itself.
std::string_view domaine_exclu(const Document& entree, std::string& stockage) {
  if (!entree.is_string()) return {};
  const std::string& texte = entree.get_ref<const std::string&>();
  // Any entry holding "://" is read as a URL, whatever its scheme, and reduced to its host.
  if (texte.find("://") != std::string::npos) {
    stockage = domaine_de(texte);
    return sans_www_initial(stockage);
  }
  // Plain ASCII, the usual entry, needs no Unicode: its white space and letters are ASCII's.
  if (std::all_of(texte.begin(), texte.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string_view v(texte);
    while (!v.empty() && espace_ascii(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && espace_ascii(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    // If the entry is already lower case, a view into the entry itself is returned and stockage is
    // left untouched.
    if (std::none_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return sans_www_initial(v);
    stockage.assign(v);
    for (char& c : stockage)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return sans_www_initial(stockage);
  }
  // Non-ASCII entries are trimmed of Unicode whitespace and lower-cased through Unicode.
  stockage = minuscules(sans_espaces_autour(texte));
  return sans_www_initial(stockage);
}

bool region_acceptee(std::string_view region, const Document& mes_regions) {
  // An absent, non-array or empty region list accepts every place.
  if (!mes_regions.is_array() || mes_regions.empty()) return true;
  for (const auto& r : mes_regions)
    if (r.is_string() && r.get_ref<const std::string&>() == region) return true;
  return false;
}

}  // namespace

bool site_exclu_tri(std::string_view url_finale, const Document& sites_exclus) {
  const std::string hote = url_finale.empty() ? std::string() : domaine_de(url_finale);
  if (hote.empty() || !sites_exclus.is_array() || sites_exclus.empty()) return false;
  // One buffer is shared by all entries; each view is compared before the next entry can overwrite
  // it.
  std::string stockage;
  for (const auto& entree : sites_exclus) {
    const std::string_view domaine = domaine_exclu(entree, stockage);
    if (domaine.empty()) continue;
    if (hote == domaine || (hote.size() > domaine.size() && hote.ends_with(domaine) &&
                            hote[hote.size() - domaine.size() - 1] == '.'))
      return true;
  }
  return false;
}

Suggestion suggerer_decision(std::string_view titre, std::string_view lot,
                             std::string_view principe, std::string_view conditions,
                             std::string_view url_finale, const Document& sites_exclus,
                             std::int64_t seuil_valeur_euros, const Document& mes_regions) {
  // The texts searched for a place are passed in the order title, prize, conditions, principle;
  // the value comes from the prize text alone.
  return suggerer_decision(lot, url_finale, lieu_des_textes({titre, lot, conditions, principe}),
                           valeur_lot(lot), sites_exclus, seuil_valeur_euros, mes_regions);
}

Suggestion suggerer_decision(std::string_view lot, std::string_view url_finale,
                             const std::optional<LieuDetecte>& lieu, std::int64_t valeur,
                             const Document& sites_exclus, std::int64_t seuil_valeur_euros,
                             const Document& mes_regions) {
  // A blacklisted site is refused even when its prize is valuable.
  if (site_exclu_tri(url_finale, sites_exclus)) return {"aucune", "site indésirable (liste noire)"};

  if (lieu && !region_acceptee(lieu->region, mes_regions))
    return {"aucune", "événement sur place à " + titre_lieu(lieu->lieu) + " (" +
                          std::string(lieu->region) + ") — hors de vos régions"};

  // The comparison is inclusive: with a threshold of 50, a prize worth 50 € is flagged as
  // interesting.
  if (valeur >= seuil_valeur_euros)
    return {"manuel", "lot intéressant (≥ " + std::to_string(seuil_valeur_euros) + "€)"};
  if (const std::string mot = lot_a_enjeu(lot); !mot.empty())
    return {"manuel", "lot à enjeu (" + mot + ")"};
  return {"manuel", "formulaire web"};
}

}  // namespace ludavia::analysis
