#include "analysis/doublons.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/unicode.h"

namespace ludavia::analysis {

using base::AsciiEnMinuscules;
using base::minuscules;
using base::nfd;
using base::sans_marques;
using base::TableParCaractere;

namespace {

constexpr std::size_t LONGUEUR_MINIMALE = 4;
constexpr std::size_t MOTS_GARDES = 6;

// What one character leaves of the first steps of a signature: lower case, NFD, marks removed,
// every character but a to z turned into a space. Lower-casing one character at a time is
// exact here: the only context rule without a locale, the final sigma, gives a Greek letter
// either way, hence a space. Decomposing one character at a time is exact too: NFD only
// reorders runs of combining marks, which leave spaces or nothing in the same gap between
// two letters whatever their order.
std::string trace_du_caractere(UChar32 c) {
  // Most characters met beyond the table (ideographs, emoji) have no case and no
  // decomposition: a mark vanishes, anything else separates words.
  UErrorCode erreur = U_ZERO_ERROR;
  const auto* forme_nfd = icu::Normalizer2::getNFDInstance(erreur);
  icu::UnicodeString decomposition;
  if (U_SUCCESS(erreur) && !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED) &&
      !forme_nfd->getDecomposition(c, decomposition))
    return u_charType(c) == U_NON_SPACING_MARK ? "" : " ";
  std::string trace;
  icu::UnicodeString u;
  u.append(c);
  std::string utf8;
  u.toUTF8String(utf8);
  for (const char octet : sans_marques(nfd(minuscules(utf8))))
    trace += (octet >= 'a' && octet <= 'z') ? octet : ' ';
  // A non-ASCII character leaves several bytes: one space stands for any run of them.
  std::string compacte;
  for (const char octet : trace)
    if (octet != ' ' || compacte.empty() || compacte.back() != ' ') compacte += octet;
  return compacte;
}

// A to Z lower-cased, a to z kept, every other ASCII byte a space.
struct AsciiEnLettres {
  static char un(std::uint8_t octet) {
    const char bas = AsciiEnMinuscules::un(octet);
    return bas >= 'a' && bas <= 'z' ? bas : ' ';
  }
  static std::uint64_t huit(std::uint64_t octets) {
    const auto bas = AsciiEnMinuscules::huit(octets);
    // 0x80 in each byte from a to z: above '`' and not above 'z'.
    const auto lettres =
        (bas + 0x1f1f1f1f1f1f1f1fULL) & ~(bas + 0x0505050505050505ULL) & 0x8080808080808080ULL;
    const auto garder = (lettres >> 7) * 0xff;
    return (bas & garder) | (0x2020202020202020ULL & ~garder);
  }
};

const TableParCaractere& traces() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const table = new TableParCaractere(trace_du_caractere);
  return *table;
}

// Built at start rather than by the first request.
[[maybe_unused]] const TableParCaractere& TRACES = traces();

// Most words of a text differ from every filler word in length or first letter: only the
// others are compared in full.
bool mot_vide(std::string_view mot) {
  return std::any_of(MOTS_VIDES.begin(), MOTS_VIDES.end(), [&](std::string_view vide) {
    return vide.size() == mot.size() && vide[0] == mot[0] && vide == mot;
  });
}

std::string_view texte_du_champ(const Document& concours, const char* cle) {
  if (!concours.is_object()) return {};
  const auto champ = concours.find(cle);
  if (champ == concours.end() || !champ->is_string()) return {};
  return champ->get_ref<const std::string&>();
}

// Positions of the contests kept, in the order of their prize's first appearance.
std::vector<std::size_t> positions_gardees(const Document& liste) {
  std::vector<std::size_t> gardes;
  if (!liste.is_array()) return gardes;
  // Signatures and URLs share one key space: a key maps to its slot in `gardes`.
  std::unordered_map<std::string, std::size_t> places;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    const Document& concours = liste[i];
    std::string cle = signature_lot(std::string_view(), texte_du_champ(concours, "lot"));
    if (cle.empty()) cle = texte_du_champ(concours, "participation_url");
    if (cle.empty()) {
      // Nothing to recognise it by: it can only be kept on its own.
      gardes.push_back(i);
      continue;
    }
    const auto [place, nouvelle] = places.try_emplace(std::move(cle), gardes.size());
    if (nouvelle) {
      gardes.push_back(i);
      continue;
    }
    // The organiser's own page is worth more than a directory's listing of the same prize.
    std::size_t& garde = gardes[place->second];
    if (texte_du_champ(liste[garde], "url_finale").empty() &&
        !texte_du_champ(concours, "url_finale").empty())
      garde = i;
  }
  return gardes;
}

}  // namespace

std::string signature_lot(std::string_view, std::string_view lot) {
  std::string texte;
  texte.reserve(lot.size() + 16);
  traces().transcrire<AsciiEnLettres>(lot, texte);

  // The smallest words so far, sorted and each once; a word that would come after the sixth is
  // no longer needed, so the whole list of words is never sorted.
  std::array<std::string_view, MOTS_GARDES> gardes;
  std::size_t nombre = 0;
  const std::string_view reste(texte);
  for (std::size_t debut = 0; debut < reste.size();) {
    if (reste[debut] == ' ') {
      ++debut;
      continue;
    }
    std::size_t fin = debut + 1;
    while (fin < reste.size() && reste[fin] != ' ') ++fin;
    const std::string_view mot = reste.substr(debut, fin - debut);
    debut = fin;
    if (mot.size() < LONGUEUR_MINIMALE || (nombre == MOTS_GARDES && mot >= gardes[nombre - 1]) ||
        mot_vide(mot))
      continue;
    const auto place = std::lower_bound(gardes.begin(), gardes.begin() + nombre, mot);
    if (place != gardes.begin() + nombre && *place == mot) continue;
    if (nombre < MOTS_GARDES) ++nombre;
    std::move_backward(place, gardes.begin() + nombre - 1, gardes.begin() + nombre);
    *place = mot;
  }

  std::string signature;
  for (std::size_t i = 0; i < nombre; ++i) {
    if (i > 0) signature += ' ';
    signature += gardes[i];
  }
  return signature;
}

Document dedupe_concours(const Document& liste) {
  Document resultat = Document::array();
  for (const std::size_t i : positions_gardees(liste)) resultat.push_back(liste[i]);
  return resultat;
}

Document dedupe_concours(Document&& liste) {
  Document resultat = Document::array();
  for (const std::size_t i : positions_gardees(liste)) resultat.push_back(std::move(liste[i]));
  return resultat;
}

}  // namespace ludavia::analysis
