#include "triage/reglages.h"

#include <algorithm>
#include <string_view>

#include "base/champs.h"
#include "base/url.h"

namespace ludavia::triage {

namespace {

// Stricter than what a browser may be given: a contest page comes as the site wrote it, but this
// address is typed by the user, where a blank is a mistake. A blank or a control character would be
// quietly encoded or dropped on the way to the server, which would then be asked at an address the
// user never wrote.
bool adresse_de_serveur(std::string_view url) {
  if (std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return false;
  const auto u = base::decouper_url(url);
  return u && (u->schema == "http" || u->schema == "https") && u->a_autorite && !u->hote.empty();
}

// A whole number from 1 to 20, written as a JSON number or as a text of digits.
bool taille_acceptee(const Document& taille) {
  if (taille.is_number_integer()) {
    const auto n = taille.get<std::int64_t>();
    return n >= 1 && n <= 20;
  }
  if (!taille.is_string()) return false;
  const std::string& t = taille.get_ref<const std::string&>();
  if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int n = std::stoi(t);
  return n >= 1 && n <= 20;
}

}  // namespace

std::optional<ChampRefuse> verifier_config(const Document& cfg) {
  const Document& serveur = base::section(cfg, "serveur");
  if (const auto url = serveur.find("url"); url != serveur.end() && !url->is_null()) {
    if (!url->is_string() || (!url->get_ref<const std::string&>().empty() &&
                              !adresse_de_serveur(url->get_ref<const std::string&>())))
      return ChampRefuse{"serveur_url",
                         "Adresse du serveur invalide : indiquez une adresse complète commençant "
                         "par http:// ou https://."};
  }
  const Document& options = base::section(cfg, "options");
  if (const auto taille = options.find("taille_lot");
      taille != options.end() && !taille->is_null() && !taille_acceptee(*taille))
    return ChampRefuse{
        "taille_lot",
        "Nombre de concours par ouverture invalide : choisissez un nombre entre 1 et "
        "20."};
  return std::nullopt;
}

}  // namespace ludavia::triage
