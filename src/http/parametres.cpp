#include "http/parametres.h"

#include <unicode/unistr.h>

namespace ludavia::http {

namespace {

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+" as a space, then the percent escapes; an escape that is not two hexadecimal digits stays
// as written. The bytes are then read as UTF-8, each ill-formed sequence becoming U+FFFD.
std::string decoder_composant(std::string_view s) {
  std::string octets;
  octets.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      octets += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && valeur_hexa(s[i + 1]) >= 0 &&
               valeur_hexa(s[i + 2]) >= 0) {
      octets += static_cast<char>(valeur_hexa(s[i + 1]) * 16 + valeur_hexa(s[i + 2]));
      i += 2;
    } else {
      octets += s[i];
    }
  }
  std::string texte;
  icu::UnicodeString::fromUTF8(icu::StringPiece(octets.data(), static_cast<int32_t>(octets.size())))
      .toUTF8String(texte);
  return texte;
}

}  // namespace

std::string parametre_url(std::string_view requete) {
  while (!requete.empty()) {
    const auto et = requete.find('&');
    const std::string_view paire = requete.substr(0, et);
    requete = et == std::string_view::npos ? std::string_view{} : requete.substr(et + 1);
    const auto egal = paire.find('=');
    if (egal == std::string_view::npos || egal + 1 == paire.size()) continue;
    if (decoder_composant(paire.substr(0, egal)) == "url")
      return decoder_composant(paire.substr(egal + 1));
  }
  return {};
}

}  // namespace ludavia::http
