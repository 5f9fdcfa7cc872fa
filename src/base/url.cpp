#include "base/url.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

#include "base/unicode.h"

namespace ludavia::base {

namespace {

constexpr auto npos = std::string_view::npos;

bool est_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool hexa(char c) { return chiffre(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string minuscules_ascii(std::string_view s) {
  std::string sortie(s);
  for (char& c : sortie)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return sortie;
}

// Addresses are pasted from pages and mails: blanks and controls in front are noise, and tabs or
// line breaks inside come from wrapped text, never from the address itself. Most addresses have
// none inside and are only narrowed; the others are copied without them into `stockage`.
std::string_view nettoyer(std::string_view url, std::string& stockage) {
  std::size_t debut = 0;
  while (debut < url.size() && static_cast<unsigned char>(url[debut]) <= 0x20) ++debut;
  url.remove_prefix(debut);
  if (std::none_of(url.begin(), url.end(),
                   [](char c) { return c == '\t' || c == '\r' || c == '\n'; }))
    return url;
  stockage.reserve(url.size());
  for (char c : url)
    if (c != '\t' && c != '\r' && c != '\n') stockage += c;
  return stockage;
}

// Position of the ":" that ends the scheme, or npos when the text does not begin with one.
std::size_t fin_schema(std::string_view s) {
  const auto deux_points = s.find(':');
  if (deux_points == npos || deux_points == 0 || !lettre(s[0])) return npos;
  for (std::size_t i = 1; i < deux_points; ++i) {
    const char c = s[i];
    if (!lettre(c) && !chiffre(c) && c != '+' && c != '-' && c != '.') return npos;
  }
  return deux_points;
}

// An octet without leading zeros: "01" would read as octal to some resolvers.
bool octet_decimal(std::string_view s) {
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), chiffre)) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  return std::stoi(std::string(s)) <= 255;
}

bool ipv4(std::string_view s) {
  for (int i = 0; i < 4; ++i) {
    const auto point = s.find('.');
    if ((i < 3) != (point != npos)) return false;
    if (!octet_decimal(s.substr(0, point))) return false;
    s = point == npos ? std::string_view{} : s.substr(point + 1);
  }
  return true;
}

// Counts the 16-bit groups of one side of "::"; an IPv4 tail counts for two.
bool groupes_ipv6(std::string_view partie, bool ipv4_en_fin, int& nombre) {
  if (partie.empty()) return true;
  while (true) {
    const auto fin = partie.find(':');
    const auto groupe = partie.substr(0, fin);
    if (fin == npos && ipv4_en_fin && groupe.find('.') != npos) {
      nombre += 2;
      return ipv4(groupe);
    }
    if (groupe.empty() || groupe.size() > 4 || !std::all_of(groupe.begin(), groupe.end(), hexa))
      return false;
    ++nombre;
    if (fin == npos) return true;
    partie.remove_prefix(fin + 1);
  }
}

bool ipv6(std::string_view s) {
  // A zone ("fe80::1%25eth0") names an interface of the machine; any non-empty name is accepted.
  if (const auto pourcent = s.find('%'); pourcent != npos) {
    const auto zone = s.substr(pourcent + 1);
    if (zone.empty() || zone.find('%') != npos) return false;
    s = s.substr(0, pourcent);
  }
  int nombre = 0;
  const auto abrege = s.find("::");
  if (abrege == npos) return groupes_ipv6(s, true, nombre) && nombre == 8;
  const auto droite = s.substr(abrege + 2);
  if (droite.find("::") != npos) return false;
  return groupes_ipv6(s.substr(0, abrege), false, nombre) && groupes_ipv6(droite, true, nombre) &&
         nombre <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" ), the literal kept for addresses to come.
bool ip_futur(std::string_view s) {
  if (s.empty() || (s[0] != 'v' && s[0] != 'V')) return false;
  const auto point = s.find('.');
  if (point == npos || point == 1) return false;
  const auto version = s.substr(1, point - 1);
  const auto adresse = s.substr(point + 1);
  if (!std::all_of(version.begin(), version.end(), hexa) || adresse.empty()) return false;
  constexpr std::string_view autorises = "-._~!$&'()*+,;=:";
  return std::all_of(adresse.begin(), adresse.end(),
                     [&](char c) { return lettre(c) || chiffre(c) || autorises.find(c) != npos; });
}

// A fullwidth solidus or a "℀" in a host would turn into a delimiter once normalised and send a
// browser elsewhere than the text says: such an authority is refused rather than guessed at.
bool normalisation_trompeuse(std::string_view autorite) {
  if (est_ascii(autorite)) return false;
  std::string sans_delimiteurs;
  for (char c : autorite)
    if (c != '@' && c != ':' && c != '#' && c != '?') sans_delimiteurs += c;
  UErrorCode erreur = U_ZERO_ERROR;
  static const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(erreur);
  if (!nfkc) return true;
  erreur = U_ZERO_ERROR;
  const auto normalise =
      nfkc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(
                          sans_delimiteurs.data(), static_cast<int32_t>(sans_delimiteurs.size()))),
                      erreur);
  if (U_FAILURE(erreur)) return true;
  for (char16_t c : std::u16string_view(u"/?#@:"))
    if (normalise.indexOf(c) >= 0) return true;
  return false;
}

// The pieces of an address, as views into its cleaned text.
struct Morceaux {
  std::string_view schema;  // as written
  bool a_autorite = false;
  std::string_view autorite, hote, port, chemin;
  std::optional<std::string_view> requete, fragment;
};

// Fills host and port from the authority; false when the authority cannot be read.
bool lire_hote(Morceaux& u) {
  const std::string_view autorite = u.autorite;
  const auto ouvrant = autorite.find('[');
  if ((ouvrant == npos) != (autorite.find(']') == npos)) return false;
  if (ouvrant != npos) {
    const auto fermant = autorite.find(']', ouvrant);
    const auto litteral =
        autorite.substr(ouvrant + 1, fermant == npos ? npos : fermant - ouvrant - 1);
    if (!ipv6(litteral) && !ip_futur(litteral)) return false;
  }
  if (normalisation_trompeuse(autorite)) return false;

  // User information may itself hold "@": only the last one ends it.
  const auto hote_port = autorite.substr(autorite.rfind('@') + 1);
  if (const auto crochet = hote_port.find('['); crochet != npos) {
    const auto entre = hote_port.substr(crochet + 1);
    const auto fermant = entre.find(']');
    u.hote = entre.substr(0, fermant);
    if (fermant != npos) {
      const auto apres = entre.substr(fermant + 1);
      if (const auto deux_points = apres.find(':'); deux_points != npos)
        u.port = apres.substr(deux_points + 1);
    }
  } else {
    const auto deux_points = hote_port.find(':');
    u.hote = hote_port.substr(0, deux_points);
    if (deux_points != npos) u.port = hote_port.substr(deux_points + 1);
  }
  return true;
}

// Splits an already cleaned address; false when it cannot be parsed.
bool decouper(std::string_view reste, Morceaux& u) {
  if (const auto fin = fin_schema(reste); fin != npos) {
    u.schema = reste.substr(0, fin);
    reste.remove_prefix(fin + 1);
  }
  // Without "//" there is no authority: "exemple.fr/jeu" is a path, not a host.
  if (reste.starts_with("//")) {
    reste.remove_prefix(2);
    const auto fin = static_cast<std::size_t>(
        std::find_if(reste.begin(), reste.end(),
                     [](char c) { return c == '/' || c == '?' || c == '#'; }) -
        reste.begin());
    u.a_autorite = true;
    u.autorite = reste.substr(0, fin);
    reste.remove_prefix(fin);
  }
  if (const auto diese = reste.find('#'); diese != npos) {
    u.fragment = reste.substr(diese + 1);
    reste = reste.substr(0, diese);
  }
  if (const auto question = reste.find('?'); question != npos) {
    u.requete = reste.substr(question + 1);
    reste = reste.substr(0, question);
  }
  u.chemin = reste;
  return !u.a_autorite || lire_hote(u);
}

}  // namespace

std::optional<UrlDecoupee> decouper_url(std::string_view url) {
  std::string stockage;
  Morceaux m;
  if (!decouper(nettoyer(url, stockage), m)) return std::nullopt;
  UrlDecoupee u;
  u.schema = minuscules_ascii(m.schema);
  u.a_autorite = m.a_autorite;
  u.autorite = m.autorite;
  u.hote = m.hote;
  u.port = m.port;
  u.chemin = m.chemin;
  if (m.requete) u.requete = std::string(*m.requete);
  if (m.fragment) u.fragment = std::string(*m.fragment);
  return u;
}

std::string domaine_de(std::string_view url) {
  std::string stockage;
  Morceaux m;
  if (!decouper(nettoyer(url, stockage), m) || m.hote.empty()) return {};
  if (!est_ascii(m.hote)) {
    std::string hote = minuscules(m.hote);
    // Only one "www." is the site's decoration; a second one is part of the name.
    if (hote.starts_with("www.")) hote.erase(0, 4);
    return hote;
  }
  // An ASCII host lowers letter by letter, so its "www." can be recognised before lowering.
  std::string_view hote = m.hote;
  if (hote.size() >= 4 && hote[3] == '.' &&
      std::all_of(hote.begin(), hote.begin() + 3, [](char c) { return c == 'w' || c == 'W'; }))
    hote.remove_prefix(4);
  return minuscules_ascii(hote);
}

}  // namespace ludavia::base
