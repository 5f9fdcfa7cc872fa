// The URL splitter, over any text: the pieces it gives put back together make the address it
// read (its scheme lower-cased), splitting them again changes nothing, the host and port come
// from the authority, the domain is the host lowered without its "www.", and what may be handed
// to a browser is an http or https address with a host.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "base/url.h"
#include "browser/chrome_orchestrator.h"
#include "comparaison.h"
#include "triage/ouverts_recents.h"

namespace {

using ludavia::base::decouper_url;
using ludavia::base::UrlDecoupee;
using ludavia::fuzz::echec;

std::string minuscules_ascii(std::string_view s) {
  std::string sortie(s);
  for (char& c : sortie)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return sortie;
}

bool ascii(std::string_view s) {
  return std::ranges::all_of(s, [](unsigned char c) { return c < 0x80; });
}

// The address as the splitter reads it: blanks and controls in front dropped, tabs and line
// breaks dropped everywhere.
std::string nettoyee(std::string_view url) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  std::string sortie;
  for (const char c : url)
    if (c != '\t' && c != '\r' && c != '\n') sortie += c;
  return sortie;
}

std::string recomposee(const UrlDecoupee& u) {
  std::string s;
  if (!u.schema.empty()) s += u.schema + ":";
  if (u.a_autorite) s += "//" + u.autorite;
  s += u.chemin;
  if (u.requete) s += "?" + *u.requete;
  if (u.fragment) s += "#" + *u.fragment;
  return s;
}

bool memes_morceaux(const UrlDecoupee& a, const UrlDecoupee& b) {
  return a.schema == b.schema && a.a_autorite == b.a_autorite && a.autorite == b.autorite &&
         a.hote == b.hote && a.port == b.port && a.chemin == b.chemin && a.requete == b.requete &&
         a.fragment == b.fragment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view url(reinterpret_cast<const char*>(donnees), taille);
  const auto u = decouper_url(url);
  const std::string domaine = ludavia::base::domaine_de(url);
  (void)ludavia::triage::norm_url(url);

  if (ludavia::browser::lancable(url)) {
    // Handed to a command line as it is: it must be the web address that was checked.
    const std::string debut = minuscules_ascii(url.substr(0, 8));
    if (!u || !(debut.starts_with("http://") || debut.starts_with("https://")) || u->hote.empty())
      echec("adresse lançable : " + std::string(url));
  }
  if (!u) {
    if (!domaine.empty()) echec("domaine « " + domaine + " » d'une adresse illisible");
    return 0;
  }

  const std::string lue = nettoyee(url);
  const std::string refaite = recomposee(*u);
  const std::size_t fin_schema = u->schema.empty() ? 0 : u->schema.size() + 1;
  if (refaite.size() != lue.size() || refaite.substr(fin_schema) != lue.substr(fin_schema) ||
      minuscules_ascii(lue.substr(0, fin_schema)) != refaite.substr(0, fin_schema))
    echec("« " + lue + " » recomposée en « " + refaite + " »");
  const auto encore = decouper_url(refaite);
  if (!encore || !memes_morceaux(*encore, *u)) echec("« " + refaite + " » découpée autrement");

  if (!u->a_autorite && !(u->autorite.empty() && u->hote.empty() && u->port.empty()))
    echec("hôte sans autorité");
  if (u->autorite.find(u->hote) == std::string::npos ||
      u->autorite.find(u->port) == std::string::npos)
    echec("hôte « " + u->hote + " » ou port « " + u->port + " » hors de l'autorité");

  // The domain: the host lowered (fully when it is not ASCII), one leading "www." removed.
  std::string hote =
      ascii(u->hote) ? minuscules_ascii(u->hote) : ludavia::base::minuscules(u->hote);
  if (hote.starts_with("www.")) hote.erase(0, 4);
  if (domaine != hote) echec("domaine « " + domaine + " » au lieu de « " + hote + " »");
  return 0;
}
