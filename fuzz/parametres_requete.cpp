// The query of a request: how the Handler cuts a target into its route path and its query, and
// how the companion routes take the page address out of the query. Any target is cut without
// loss; any query gives a UTF-8 address; and an address encoded as the extension does, or in
// the other ways a form may write it, comes back as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/lecture_json.h"
#include "comparaison.h"
#include "http/contexte.h"
#include "http/handler.h"
#include "http/parametres.h"

namespace {

using ludavia::fuzz::echec;
using ludavia::http::parametre_url;
constexpr auto npos = std::string_view::npos;

const ludavia::http::Contexte CONTEXTE;

void verifier_decoupage(std::string_view cible) {
  ludavia::http::Tete tete;
  tete.method(boost::beast::http::verb::get);
  tete.target(cible);
  tete.set(boost::beast::http::field::host, "127.0.0.1:8765");
  ludavia::http::Handler handler(CONTEXTE, "http://127.0.0.1:8765");
  (void)handler.examiner(tete);
  const auto& r = handler.requete();
  // The path is the target's beginning, up to a "?" or "#"; after a "?", the query runs to the
  // next "#".
  const std::string_view apres = cible.substr(std::min(r.chemin.size(), cible.size()));
  const bool chemin_ok = cible.starts_with(r.chemin) && r.chemin.find_first_of("?#") == npos;
  const bool requete_ok =
      r.chaine_requete.find('#') == npos &&
      (apres.starts_with('?')
           ? apres.substr(1).starts_with(r.chaine_requete) &&
                 (apres.size() == r.chaine_requete.size() + 1 ||
                  apres[r.chaine_requete.size() + 1] == '#')
           : (apres.empty() || apres.starts_with('#')) && r.chaine_requete.empty());
  if (!chemin_ok || !requete_ok)
    echec("cible découpée en « " + r.chemin + " » et « " + r.chaine_requete + " »");
}

// Percent-encodes every byte but the unreserved ones, as encodeURIComponent does; `plus` writes
// spaces as "+", as an HTML form does; `tout` encodes every byte.
std::string encoder(std::string_view s, bool plus, bool tout) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string sortie;
  for (const unsigned char c : s) {
    const bool garde =
        !tout && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
                  c == '\'' || c == '(' || c == ')');
    if (garde) {
      sortie += static_cast<char>(c);
    } else if (plus && c == ' ') {
      sortie += '+';
    } else {
      sortie += '%';
      sortie += HEX[c >> 4];
      sortie += HEX[c & 0x0F];
    }
  }
  return sortie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view brut(reinterpret_cast<const char*>(donnees), taille);
  verifier_decoupage(brut);

  // Whatever the query holds, the address taken out of it is UTF-8.
  const std::string lue = parametre_url(brut);
  if (!ludavia::base::utf8_valide(lue)) echec("adresse en UTF-8 invalide : " + lue);

  // An address sent encoded, among other parameters, comes back as it was; an empty one counts
  // as none, and the next `url` is taken.
  FuzzedDataProvider octets(donnees, taille);
  const std::string avant = octets.ConsumeRandomLengthString(32);
  const std::string adresse = octets.ConsumeRemainingBytesAsString();
  if (!ludavia::base::utf8_valide(adresse)) return 0;
  const std::string attendue = adresse.empty() ? "suivante" : adresse;
  const std::string autres = "v=2&" + encoder(avant, false, false) + "=x&ur=1&url&";
  const std::string requetes[] = {
      autres + "url=" + encoder(adresse, false, false) + "&url=suivante",
      autres + "url=" + encoder(adresse, true, false) + "&url=suivante",
      autres + "%75%72%6C=" + encoder(adresse, false, true) + "&url=suivante",
  };
  // A random name that decodes to "url" would come first.
  if (avant == "url") return 0;
  for (const std::string& requete : requetes) {
    const std::string rendue = parametre_url(requete);
    if (rendue != attendue)
      echec("« " + requete + " » donne « " + rendue + " » au lieu de « " + attendue + " »");
  }
  return 0;
}
