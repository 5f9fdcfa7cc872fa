#include "analysis/reseaux.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "analysis/url.h"

namespace ludavia::analysis {

namespace {

using Json = nlohmann::ordered_json;

std::string_view texte_de(const Json& concours, const char* cle) {
  if (!concours.is_object()) return {};
  const auto champ = concours.find(cle);
  if (champ == concours.end() || !champ->is_string()) return {};
  return champ->get_ref<const std::string&>();
}

// Full upper-case mapping without locale (ß gives SS, é gives É); most contest texts are plain
// ASCII, which needs no trip through ICU.
std::string majuscules(std::string texte) {
  if (std::all_of(texte.begin(), texte.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char& c : texte)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return texte;
  }
  auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string sortie;
  u.toUTF8String(sortie);
  return sortie;
}

// "m.facebook.com" is Facebook; "notfacebook.com" and "facebook.com.example" are not.
bool sur_domaine(std::string_view domaine, std::string_view reference) {
  if (domaine.empty() || reference.empty()) return false;
  if (domaine == reference) return true;
  return domaine.size() > reference.size() && domaine.ends_with(reference) &&
         domaine[domaine.size() - reference.size() - 1] == '.';
}

bool contient(std::string_view texte, std::string_view mot) {
  return !mot.empty() && texte.find(mot) != std::string_view::npos;
}

// A switch is off for false, null, 0, "", [] and {}, on for anything else.
bool vrai(const Json& valeur) {
  switch (valeur.type()) {
    case Json::value_t::null:
      return false;
    case Json::value_t::boolean:
      return valeur.get<bool>();
    case Json::value_t::number_integer:
      return valeur.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return valeur.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return valeur.get<double>() != 0.0;
    case Json::value_t::string:
      return !valeur.get_ref<const std::string&>().empty();
    case Json::value_t::binary:
      return !valeur.get_binary().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return !valeur.empty();
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string_view> _reseau_social(std::string_view titre, std::string_view principe,
                                               std::string_view conditions,
                                               std::string_view url_finale) {
  const std::string domaine = url_finale.empty() ? std::string() : _domaine(url_finale);
  std::string texte;
  texte.reserve(titre.size() + principe.size() + conditions.size() + 2);
  texte.append(titre).append(" ").append(principe).append(" ").append(conditions);
  texte = majuscules(std::move(texte));

  for (const auto& regle : REGLES_RESEAUX) {
    const bool par_domaine = std::any_of(regle.domaines.begin(), regle.domaines.end(),
                                         [&](auto d) { return sur_domaine(domaine, d); });
    const bool par_mot = std::any_of(regle.mots.begin(), regle.mots.end(),
                                     [&](auto m) { return contient(texte, m); });
    if (par_domaine || par_mot) return regle.reseau;
  }
  if (std::any_of(MOTIFS_SOCIAL.begin(), MOTIFS_SOCIAL.end(),
                  [&](auto m) { return contient(texte, m); }))
    return AUTRE;
  return std::nullopt;
}

std::optional<std::string_view> _reseau_social(const Json& concours) {
  return _reseau_social(texte_de(concours, "titre"), texte_de(concours, "principe"),
                        texte_de(concours, "conditions"), texte_de(concours, "url_finale"));
}

bool _est_social(std::string_view titre, std::string_view principe, std::string_view conditions,
                 std::string_view url_finale) {
  return _reseau_social(titre, principe, conditions, url_finale).has_value();
}

bool _est_social(const Json& concours) { return _reseau_social(concours).has_value(); }

std::vector<std::string> _reseaux_bloques_de(const Json& options) {
  if (!options.is_object()) return {};
  const auto stockes = options.find("reseaux_bloques");
  const bool absent = stockes == options.end() || stockes->is_null();
  // Before networks could be chosen one by one, a single switch excluded them all; it only
  // counts until the user has saved an explicit list, even an empty one.
  if (absent) {
    const auto ancien = options.find("exclure_reseaux_sociaux");
    if (ancien != options.end() && vrai(*ancien)) {
      std::vector<std::string> tous(RESEAUX.begin(), RESEAUX.end());
      tous.emplace_back(AUTRE);
      return tous;
    }
    return {};
  }
  std::vector<std::string> bloques;
  if (!stockes->is_array()) return bloques;
  for (const auto& nom : *stockes)
    if (nom.is_string()) bloques.push_back(nom.get<std::string>());
  return bloques;
}

bool _reseau_bloque(const Json& concours, const std::vector<std::string>& reseaux_bloques) {
  if (reseaux_bloques.empty()) return false;
  const auto reseau = _reseau_social(concours);
  return reseau && std::find(reseaux_bloques.begin(), reseaux_bloques.end(), *reseau) !=
                       reseaux_bloques.end();
}

}  // namespace ludavia::analysis
