#include "triage/ouverts_recents.h"

#include <algorithm>
#include <stdexcept>

#include "base/champs.h"
#include "base/unicode.h"
#include "base/url.h"

namespace ludavia::triage {

namespace {

// Every "www." goes, wherever it stands, so that the host a contest announced and the host
// the tab shows after its redirections compare alike.
std::string sans_tous_www(std::string_view hote) {
  constexpr std::string_view WWW = "www.";
  std::string sortie;
  sortie.reserve(hote.size());
  for (std::size_t pos = 0;;) {
    const auto trouve = hote.find(WWW, pos);
    sortie.append(hote.substr(pos, trouve - pos));
    if (trouve == std::string_view::npos) return sortie;
    pos = trouve + WWW.size();
  }
}

bool trop_vieux(std::chrono::steady_clock::time_point instant,
                std::chrono::steady_clock::time_point maintenant) {
  // Strictly greater: an entry exactly 3600 s old still counts.
  return maintenant - instant > FENETRE_SUIVI;
}

bool chemins_compatibles(std::string_view a, std::string_view b) {
  // Compared by characters, not segments: "/p/ab" agrees with "/p/abc" as well as with
  // "/p/ab/photo".
  return a.starts_with(b) || b.starts_with(a);
}

}  // namespace

std::string_view chemin_sans_parametres(std::string_view chemin) {
  const auto barre = chemin.rfind('/');
  // The ";" is only looked for from the last "/": "/a;x/b;y" gives "/a;x/b", and a path without
  // ";" is returned whole.
  return chemin.substr(0, chemin.find(';', barre == std::string_view::npos ? 0 : barre));
}

AdresseNormalisee norm_url(std::string_view url) {
  const auto decoupee = base::decouper_url(url);
  // The empty host makes every caller skip this address.
  if (!decoupee) return {"", "/"};
  AdresseNormalisee n;
  n.hote = sans_tous_www(base::minuscules(decoupee->autorite));
  n.chemin = chemin_sans_parametres(decoupee->chemin);
  while (!n.chemin.empty() && n.chemin.back() == '/') n.chemin.pop_back();
  if (n.chemin.empty()) n.chemin = "/";
  return n;
}

bool hote_partage(std::string_view hote) {
  return std::ranges::any_of(HOTES_PARTAGES, [hote](std::string_view fragment) {
    return hote.find(fragment) != std::string_view::npos;
  });
}

OuvertsRecents::OuvertsRecents(HorlogeMonotone horloge) : horloge_(std::move(horloge)) {}

void OuvertsRecents::marquer_ouverts(const Document& lot) {
  if (!lot.is_array()) throw std::invalid_argument("liste de concours invalide");
  // Normalised before the lock is taken: only the append and the pruning need it.
  std::vector<OuvertRecent> nouvelles;
  for (const Document& concours : lot) {
    const std::string participation_url(base::texte_de(concours, "participation_url"));
    for (const std::string_view adresse :
         {base::texte_de(concours, "url_finale"), std::string_view(participation_url)}) {
      if (adresse.empty()) continue;
      AdresseNormalisee n = norm_url(adresse);
      if (n.hote.empty()) continue;
      // The time is left unset here and filled in under the lock.
      nouvelles.push_back({std::move(n.hote), std::move(n.chemin), participation_url, {}});
    }
  }

  std::lock_guard verrou(verrou_);
  // One reading for the whole batch: every entry of a call gets the same instant.
  const auto maintenant = horloge_();
  for (OuvertRecent& entree : nouvelles) {
    entree.instant = maintenant;
    entrees_.push_back(std::move(entree));
  }
  // Pruning only happens here, so old entries can linger until the next batch; look-ups check the
  // age themselves.
  std::erase_if(entrees_, [&](const OuvertRecent& e) { return trop_vieux(e.instant, maintenant); });
}

std::optional<std::string> OuvertsRecents::ouvert_correspondant(std::string_view url) const {
  const AdresseNormalisee page = norm_url(url);
  if (page.hote.empty()) return std::nullopt;

  std::lock_guard verrou(verrou_);
  const auto maintenant = horloge_();
  // Oldest first: on an ordinary host the first contest opened there within the hour answers.
  for (const OuvertRecent& e : entrees_) {
    if (trop_vieux(e.instant, maintenant) || e.hote != page.hote) continue;
    // On a shared host the same host is not enough, and the paths must agree too.
    if (hote_partage(e.hote) && !chemins_compatibles(e.chemin, page.chemin)) continue;
    return e.participation_url;
  }
  return std::nullopt;
}

bool OuvertsRecents::est_recemment_ouvert(std::string_view url) const {
  return ouvert_correspondant(url).has_value();
}

std::optional<std::string> OuvertsRecents::participation_pour_url(std::string_view url) const {
  auto cle = ouvert_correspondant(url);
  // An entry with an empty key still counts for est_recemment_ouvert but yields nothing here.
  if (cle && cle->empty()) return std::nullopt;
  return cle;
}

std::vector<OuvertRecent> OuvertsRecents::entrees() const {
  std::lock_guard verrou(verrou_);
  // The copy may hold entries past the hour that no batch has pruned yet.
  return entrees_;
}

}  // namespace ludavia::triage
