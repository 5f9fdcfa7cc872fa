#include "http/handler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/lecture_json.h"
#include "http/ecriture_json.h"
#include "http/routes.h"
#include "ludavia/version.h"

namespace ludavia::http {

namespace bh = boost::beast::http;

namespace {

bool egal_sans_casse(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

Requete decouper_cible(std::string_view cible) {
  Requete r;
  const auto fin = cible.find_first_of("?#");
  r.chemin = std::string(cible.substr(0, fin));
  if (fin != std::string_view::npos && cible[fin] == '?') {
    auto reste = cible.substr(fin + 1);
    r.chaine_requete = std::string(reste.substr(0, reste.find('#')));
  }
  return r;
}

// Only a request made for this machine by name is served: a foreign page that rebinds its own
// host name to 127.0.0.1 still sends that name, and would otherwise read the API key.
bool hotes_locaux(const Tete& tete) {
  auto [debut, fin] = tete.equal_range(bh::field::host);
  for (auto it = debut; it != fin; ++it) {
    if (!it->value().empty() && !hote_local(it->value())) return false;
  }
  return true;
}

// Only the pages served here may call the non-companion API from a browser.
bool origine_acceptee(const Tete& tete, std::string_view origine_propre) {
  auto [debut, fin] = tete.equal_range(bh::field::origin);
  for (auto it = debut; it != fin; ++it) {
    if (it->value() != origine_propre) return false;
  }
  return true;
}

// The companion routes act on the user's data and call the contest server with the user's key:
// only our extension and our own pages may call them from a browser. A request without an
// Origin comes from a local program, unless the browser says it was sent across sites.
// Gives the accepted origin (empty when none was sent), or nothing when the caller is refused.
std::optional<std::string> origine_compagnon(const Tete& tete, std::string_view origine_propre) {
  std::optional<std::string> origine;
  auto [debut, fin] = tete.equal_range(bh::field::origin);
  for (auto it = debut; it != fin; ++it) {
    const std::string_view valeur = it->value();
    if (valeur != origine_propre && valeur != ORIGINE_EXTENSION) return std::nullopt;
    if (origine && *origine != valeur) return std::nullopt;
    origine = std::string(valeur);
  }
  if (origine) return origine;
  auto [site, fin_site] = tete.equal_range("Sec-Fetch-Site");
  for (auto it = site; it != fin_site; ++it)
    if (it->value() != "none" && it->value() != "same-origin") return std::nullopt;
  return std::string();
}

}  // namespace

bool hote_local(std::string_view hote) {
  std::string_view nom = hote;
  std::string_view port;
  if (hote.starts_with('[')) {
    const auto fermeture = hote.find(']');
    if (fermeture == std::string_view::npos) return false;
    nom = hote.substr(1, fermeture - 1);
    auto reste = hote.substr(fermeture + 1);
    if (!reste.empty() && reste.front() != ':') return false;
    if (!reste.empty()) port = reste.substr(1);
    if (nom != "::1") return false;
  } else {
    const auto deux_points = hote.find(':');
    if (deux_points != std::string_view::npos) {
      nom = hote.substr(0, deux_points);
      port = hote.substr(deux_points + 1);
    }
    if (nom != "127.0.0.1" && !egal_sans_casse(nom, "localhost")) return false;
  }
  return std::ranges::all_of(port, [](unsigned char c) { return std::isdigit(c); });
}

Handler::Handler(const Contexte& contexte, std::string origine_propre)
    : contexte_(contexte), origine_propre_(std::move(origine_propre)) {}

std::optional<Reponse> Handler::examiner(const Tete& tete) {
  requete_ = decouper_cible(tete.target());
  if (!hotes_locaux(tete)) return reponse_erreur(403);

  if (est_route_compagnon(requete_.chemin)) {
    auto origine = origine_compagnon(tete, origine_propre_);
    if (!origine) return reponse_erreur(403);
    origine_compagnon_ = std::move(*origine);
  }

  switch (tete.method()) {
    case bh::verb::options:
      return do_OPTIONS();
    case bh::verb::get:
    case bh::verb::post:
      break;
    default:
      return reponse_erreur(501);
  }

  const bool api_protegee =
      requete_.chemin.starts_with("/api/") && !est_route_compagnon(requete_.chemin);
  if (api_protegee && !origine_acceptee(tete, origine_propre_)) return reponse_erreur(403);
  return std::nullopt;
}

Reponse Handler::do_GET() { return executer(bh::verb::get); }

Reponse Handler::do_POST(std::string_view corps) {
  // Our documents are a few levels deep and the largest object, the settings, has a few dozen
  // members. A body beyond that counts as unreadable, and a huge one is read in linear time.
  constexpr base::LimitesJson LIMITES{.profondeur = base::PROFONDEUR_MAX_JSON, .membres = 1000};
  requete_.corps = base::lire_json(corps.empty() ? std::string_view("{}") : corps, LIMITES);
  return executer(bh::verb::post);
}

Reponse Handler::do_OPTIONS() const {
  Reponse r;
  r.statut = 204;
  // A companion route names the one origin it let in; the others are never called from a
  // foreign page anyway (the Origin rule refuses the request itself).
  const bool compagnon = est_route_compagnon(requete_.chemin);
  r.entetes = {{"Access-Control-Allow-Origin",
                compagnon ? (origine_compagnon_.empty() ? origine_propre_ : origine_compagnon_)
                          : std::string("*")},
               {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
               {"Access-Control-Allow-Headers", "Content-Type"},
               {"Access-Control-Allow-Private-Network", "true"},
               {"Content-Length", "0"}};
  if (compagnon) r.entetes.emplace_back("Vary", "Origin");
  return r;
}

Reponse Handler::executer(bh::verb methode) {
  for (const Route& route : table_des_routes()) {
    if (route.methode == methode && route.chemin == requete_.chemin) return route.action(*this);
  }
  return reponse_erreur(404);
}

Reponse Handler::json(const Document& data, unsigned code) const {
  Reponse r;
  r.statut = code;
  r.corps = ecrire_json(data);
  r.entetes = {{"Content-Type", "application/json; charset=utf-8"},
               {"Content-Length", std::to_string(r.corps.size())},
               {"Cache-Control", "no-store"}};
  if (est_route_compagnon(requete_.chemin) && !origine_compagnon_.empty()) {
    r.entetes.emplace_back("Access-Control-Allow-Origin", origine_compagnon_);
    r.entetes.emplace_back("Access-Control-Allow-Private-Network", "true");
    r.entetes.emplace_back("Vary", "Origin");
  }
  return r;
}

Reponse Handler::html(std::string_view texte) const {
  static constexpr std::string_view MARQUEUR = "__VERSION__";
  Reponse r;
  r.corps.reserve(texte.size());
  for (std::size_t pos = 0;;) {
    const auto trouve = texte.find(MARQUEUR, pos);
    r.corps.append(texte.substr(pos, trouve - pos));
    if (trouve == std::string_view::npos) break;
    r.corps.append(VERSION);
    pos = trouve + MARQUEUR.size();
  }
  r.entetes = {{"Content-Type", "text/html; charset=utf-8"},
               {"Content-Length", std::to_string(r.corps.size())},
               {"Cache-Control", "no-store, no-cache, must-revalidate"}};
  return r;
}

}  // namespace ludavia::http
