/*
 * Reads values out of settings documents with lenient rules. A missing or wrongly typed section or
 * list becomes a shared static empty object or array, so callers can chain lookups without checks.
 * A whole-number setting that is present but unreadable throws ReglageIllisible naming its key.
 * entier_reglage_ou first turns every off value into the default through vrai, then hands the rest
 * to entier_reglage.
 */
#include "base/champs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ludavia::base {

namespace {

const Document& objet_vide() {
  // The function-local static is built once and lives for the whole program, which is what lets
  // section and liste_reglage return references to it.
  static const Document vide = Document::object();
  return vide;
}

const Document& tableau_vide() {
  static const Document vide = Document::array();
  return vide;
}

[[noreturn]] void illisible(std::string_view cle) {
  throw ReglageIllisible("Réglage « " + std::string(cle) + " » illisible : nombre entier attendu.");
}

}  // namespace

const Document& section(const Document& cfg, std::string_view nom) {
  if (!cfg.is_object()) return objet_vide();
  const auto it = cfg.find(nom);
  return it != cfg.end() && it->is_object() ? *it : objet_vide();
}

std::string_view texte_de(const Document& obj, std::string_view cle) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(cle);
  if (it == obj.end() || !it->is_string()) return {};
  // The view points into the document's own string, so it is valid only while obj lives and that
  // member is unchanged.
  return it->get_ref<const std::string&>();
}

std::int64_t entier_reglage(const Document& sect, std::string_view cle, std::int64_t defaut,
                            std::optional<std::int64_t> si_null) {
  const auto it = sect.find(cle);
  if (it == sect.end()) return defaut;
  const Document& v = *it;
  switch (v.type()) {
    case Document::value_t::null:
      // A null without si_null falls through to the throw.
      if (si_null) return *si_null;
      break;
    case Document::value_t::number_integer:
      return v.get<std::int64_t>();
    // Example: 2^63 stored as unsigned is above the int64 maximum, so it throws rather than
    // wrapping to a negative number.
    case Document::value_t::number_unsigned: {
      const auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(n);
      break;
    }
    case Document::value_t::number_float: {
      // Example: -3.7 truncates to -3. 1e19 fails the range check and throws.
      const double entier = std::trunc(v.get<double>());
      // 2^63 is the first double outside the range; NaN fails both comparisons.
      if (entier >= -9223372036854775808.0 && entier < 9223372036854775808.0)
        return static_cast<std::int64_t>(entier);
      break;
    }
    case Document::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Only bare decimal digits are accepted, so "-5", "+5", " 5" and "" all throw.
      const bool chiffres = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
      std::int64_t n = 0;
      if (chiffres) {
        const auto [fin, err] = std::from_chars(s.data(), s.data() + s.size(), n);
        // "9223372036854775808" makes from_chars report out of range, and it throws too.
        if (err == std::errc() && fin == s.data() + s.size()) return n;
      }
      break;
    }
    default:
      break;
  }
  // Every case that did not return ends here.
  illisible(cle);
}

std::int64_t entier_reglage_ou(const Document& sect, std::string_view cle, std::int64_t defaut) {
  const auto it = sect.find(cle);
  // Off values (null, false, 0, 0.0, "", [] and {}) give defaut before any parsing. A text "0" is
  // not empty, so it goes on to be read as 0.
  if (it == sect.end() || !vrai(*it)) return defaut;
  return entier_reglage(sect, cle, defaut, defaut);
}

bool vrai(const Document& valeur) {
  switch (valeur.type()) {
    case Document::value_t::null:
    // A discarded value, nlohmann's marker for a dropped parse result, counts as off.
    case Document::value_t::discarded:
      return false;
    case Document::value_t::boolean:
      return valeur.get<bool>();
    case Document::value_t::number_integer:
      return valeur.get<std::int64_t>() != 0;
    case Document::value_t::number_unsigned:
      return valeur.get<std::uint64_t>() != 0;
    case Document::value_t::number_float:
      return valeur.get<double>() != 0.0;
    case Document::value_t::binary:
      return !valeur.get_binary().empty();
    case Document::value_t::string:
      return !valeur.get_ref<const std::string&>().empty();
    case Document::value_t::array:
    case Document::value_t::object:
      return !valeur.empty();
  }
  // This is reached only for a type outside the ones listed.
  return false;
}

const Document& liste_reglage(const Document& sect, std::string_view cle) {
  const auto it = sect.find(cle);
  return it != sect.end() && it->is_array() ? *it : tableau_vide();
}

}  // namespace ludavia::base
