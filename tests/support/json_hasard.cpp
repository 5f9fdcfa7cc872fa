#include "json_hasard.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ludavia::test {

namespace {

using Document = nlohmann::ordered_json;

std::size_t sous(std::mt19937_64& h, std::size_t n) { return h() % n; }

template <typename T, std::size_t N>
const T& parmi(std::mt19937_64& h, const std::array<T, N>& choix) {
  return choix[sous(h, N)];
}

// Pieces of texts, each a valid UTF-8 sequence unless marked otherwise below.
constexpr std::array<std::string_view, 18> MORCEAUX = {"a",
                                                       "Zz",
                                                       " ",
                                                       "\"",
                                                       "\\",
                                                       "/",
                                                       "\n",
                                                       "\t",
                                                       "\x01",
                                                       "\x1f",
                                                       "\x7f",
                                                       "é",
                                                       "€",
                                                       "🚲",
                                                       "\xc2\xa0",
                                                       "\xe2\x80\xaf",
                                                       std::string_view("\0", 1),
                                                       "jeu"};
constexpr std::array<std::string_view, 8> OCTETS_INVALIDES = {
    "\xe9", "\x80", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"};

std::string texte(std::mt19937_64& h, bool octets_invalides) {
  std::string t;
  for (std::size_t i = sous(h, 6); i > 0; --i) {
    if (octets_invalides && sous(h, 4) == 0)
      t += parmi(h, OCTETS_INVALIDES);
    else
      t += std::string(parmi(h, MORCEAUX));
  }
  return t;
}

Document nombre(std::mt19937_64& h) {
  switch (sous(h, 7)) {
    case 0:
      return static_cast<std::int64_t>(h()) >> sous(h, 64);
    case 1:
      return parmi(h, std::array<std::int64_t, 4>{0, -1, std::numeric_limits<std::int64_t>::min(),
                                                  std::numeric_limits<std::int64_t>::max()});
    case 2:
      return std::uint64_t{h()} | (std::uint64_t{1} << 63);
    case 3:
      return parmi(h, std::array<double, 6>{-0.0, 0.0, 1.0, 1e300, 5e-324, -2.5});
    default: {
      const double d = static_cast<double>(static_cast<std::int64_t>(h())) /
                       static_cast<double>(std::uint64_t{1} << sous(h, 64));
      return d;
    }
  }
}

// A number as a text, in one of the notations JSON allows or nearly allows.
std::string nombre_ecrit(std::mt19937_64& h) {
  static constexpr std::array<std::string_view, 22> FORMES = {"0",
                                                              "-0",
                                                              "-0.0",
                                                              "1",
                                                              "-1",
                                                              "12.5",
                                                              "1e5",
                                                              "1E+2",
                                                              "-3.25e-3",
                                                              "0.1",
                                                              "1.0",
                                                              "9223372036854775807",
                                                              "9223372036854775808",
                                                              "-9223372036854775808",
                                                              "-9223372036854775809",
                                                              "18446744073709551615",
                                                              "18446744073709551616",
                                                              "123456789012345678901234567890",
                                                              "1e400",
                                                              "-1e-400",
                                                              "2.2250738585072014e-308",
                                                              "4.9e-324"};
  if (sous(h, 3) == 0) return std::to_string(static_cast<std::int64_t>(h()) >> sous(h, 64));
  return std::string(parmi(h, FORMES));
}

// A JSON string literal, with escapes.
std::string chaine_ecrite(std::mt19937_64& h) {
  static constexpr std::array<std::string_view, 18> MORCEAUX_ECRITS = {
      "a",       "b c",      "é",       "🚲",       "\\\"",
      "\\\\",    "\\/",      "\\n",     "\\t",     "\\b",
      "\\f",     "\\r",      "\\u00e9", "\\u0000", "\\ud83d\\ude00",
      "\\ud800", "\\udc00x", "\\u20AC"};
  std::string t = "\"";
  for (std::size_t i = sous(h, 5); i > 0; --i) t += parmi(h, MORCEAUX_ECRITS);
  return t + "\"";
}

std::string espaces(std::mt19937_64& h) {
  static constexpr std::array<std::string_view, 6> BLANCS = {"", "", " ", "\n", "\t\r\n ", "  "};
  return std::string(parmi(h, BLANCS));
}

std::string valeur_ecrite(std::mt19937_64& h, int profondeur) {
  const std::size_t genre = sous(h, profondeur > 0 ? 7 : 5);
  switch (genre) {
    case 0:
      return parmi(h, std::array<std::string, 3>{"null", "true", "false"});
    case 1:
    case 2:
      return nombre_ecrit(h);
    case 3:
    case 4:
      return chaine_ecrite(h);
    case 5: {
      std::string t = "[" + espaces(h);
      for (std::size_t i = sous(h, 4); i > 0; --i)
        t += valeur_ecrite(h, profondeur - 1) + espaces(h) + (i > 1 ? "," : "") + espaces(h);
      return t + "]";
    }
    default: {
      // A few names only, so that some repeat.
      static constexpr std::array<std::string_view, 4> NOMS = {"\"id\"", "\"lot\"", "\"a\"",
                                                               "\"\\u0061\""};
      std::string t = "{" + espaces(h);
      for (std::size_t i = sous(h, 5); i > 0; --i)
        t += std::string(parmi(h, NOMS)) + espaces(h) + ":" + espaces(h) +
             valeur_ecrite(h, profondeur - 1) + (i > 1 ? "," : "") + espaces(h);
      return t + "}";
    }
  }
}

}  // namespace

Document document_au_hasard(std::mt19937_64& h, int profondeur, bool octets_invalides) {
  const std::size_t genre = sous(h, profondeur > 0 ? 7 : 5);
  switch (genre) {
    case 0:
      return parmi(h, std::array<Document, 3>{nullptr, true, false});
    case 1:
    case 2:
      return nombre(h);
    case 3:
    case 4:
      return texte(h, octets_invalides);
    case 5: {
      Document d = Document::array();
      for (std::size_t i = sous(h, 4); i > 0; --i)
        d.push_back(document_au_hasard(h, profondeur - 1, octets_invalides));
      return d;
    }
    default: {
      Document d = Document::object();
      for (std::size_t i = sous(h, 5); i > 0; --i)
        d[texte(h, octets_invalides)] = document_au_hasard(h, profondeur - 1, octets_invalides);
      return d;
    }
  }
}

std::string texte_json_au_hasard(std::mt19937_64& h) {
  std::string t = espaces(h) + valeur_ecrite(h, 4) + espaces(h);
  if (sous(h, 2) == 0) {
    static constexpr std::string_view ALPHABET = "{}[]:,\"\\ -+.eE0123456789tfnu\x01\xc3\xa9";
    for (std::size_t i = 1 + sous(h, 3); i > 0; --i) {
      const std::size_t ou = sous(h, t.size() + 1);
      const char octet = ALPHABET[sous(h, ALPHABET.size())];
      switch (sous(h, 3)) {
        case 0:
          t.insert(t.begin() + static_cast<std::ptrdiff_t>(ou), octet);
          break;
        case 1:
          if (ou < t.size()) t.erase(ou, 1);
          break;
        default:
          if (ou < t.size()) t[ou] = octet;
      }
    }
  }
  return t;
}

}  // namespace ludavia::test
