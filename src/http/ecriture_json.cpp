#include "http/ecriture_json.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "base/lecture_json.h"

namespace ludavia::http {

namespace {

// For each byte: 0 when it is written as it is, else the letter of its short escape, or 'u'
// for \u00XX.
constexpr std::array<char, 256> ECHAPPEMENTS = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// Every document read from outside is capped at this depth, so a deeper one is a fault of ours;
// it is refused rather than recursed into.
[[noreturn]] void trop_profond() {
  throw std::length_error("document JSON imbriqué trop profondément pour être écrit");
}

void ecrire_texte(const std::string& texte, std::string& sortie) {
  if (!simdjson::validate_utf8(texte.data(), texte.size())) {
    // Bad bytes: nlohmann's own replacement, whose exact rules stay with it.
    sortie += Document(texte).dump(-1, ' ', false, Document::error_handler_t::replace);
    return;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  sortie += '"';
  const char* debut = texte.data();
  const char* const fin = debut + texte.size();
  for (const char* p = debut; p != fin; ++p) {
    const char echappement = ECHAPPEMENTS[static_cast<unsigned char>(*p)];
    if (echappement == 0) continue;
    sortie.append(debut, p);
    debut = p + 1;
    sortie += '\\';
    sortie += echappement;
    if (echappement == 'u') {
      const auto c = static_cast<unsigned char>(*p);
      sortie += "00";
      sortie += HEX[c >> 4];
      sortie += HEX[c & 0x0F];
    }
  }
  sortie.append(debut, fin);
  sortie += '"';
}

template <typename Entier>
void ecrire_entier(Entier n, std::string& sortie) {
  std::array<char, 24> chiffres;
  const auto fin = std::to_chars(chiffres.data(), chiffres.data() + chiffres.size(), n).ptr;
  sortie.append(chiffres.data(), fin);
}

void ecrire(const Document& d, std::string& sortie, int niveau) {
  switch (d.type()) {
    case Document::value_t::object: {
      if (niveau > base::PROFONDEUR_MAX_JSON) trop_profond();
      sortie += '{';
      bool premier = true;
      for (const auto& [nom, valeur] : d.get_ref<const Document::object_t&>()) {
        if (!premier) sortie += ',';
        premier = false;
        ecrire_texte(nom, sortie);
        sortie += ':';
        ecrire(valeur, sortie, niveau + 1);
      }
      sortie += '}';
      return;
    }
    case Document::value_t::array: {
      if (niveau > base::PROFONDEUR_MAX_JSON) trop_profond();
      sortie += '[';
      bool premier = true;
      for (const Document& element : d.get_ref<const Document::array_t&>()) {
        if (!premier) sortie += ',';
        premier = false;
        ecrire(element, sortie, niveau + 1);
      }
      sortie += ']';
      return;
    }
    case Document::value_t::string:
      ecrire_texte(d.get_ref<const std::string&>(), sortie);
      return;
    case Document::value_t::boolean:
      sortie += d.get<bool>() ? "true" : "false";
      return;
    case Document::value_t::null:
      sortie += "null";
      return;
    case Document::value_t::number_integer:
      ecrire_entier(d.get<std::int64_t>(), sortie);
      return;
    case Document::value_t::number_unsigned:
      ecrire_entier(d.get<std::uint64_t>(), sortie);
      return;
    default:
      // Decimal numbers (and binary values): rare, and written by nlohmann's own rules.
      sortie += d.dump(-1, ' ', false, Document::error_handler_t::replace);
      return;
  }
}

}  // namespace

std::string ecrire_json(const Document& document) {
  std::string sortie;
  sortie.reserve(4096);
  ecrire(document, sortie, 1);
  return sortie;
}

}  // namespace ludavia::http
