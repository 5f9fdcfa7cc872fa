#include "analysis/doublons.h"

#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/unicode.h"

namespace ludavia::analysis {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t LONGUEUR_MINIMALE = 4;
constexpr std::size_t MOTS_GARDES = 6;

// What one character leaves of the first steps of a signature: lower case, NFD, marks removed,
// every character but a to z turned into a space. Lower-casing one character at a time is
// exact here: the only context rule without a locale, the final sigma, gives a Greek letter
// either way, hence a space. Decomposing one character at a time is exact too: NFD only
// reorders runs of combining marks, which leave spaces or nothing in the same gap between
// two letters whatever their order.
std::string trace_du_caractere(UChar32 c) {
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

// The traces of U+0080..U+2FFF (Latin, Greek, Cyrillic, punctuation, €, the typographic
// spaces and quotes), computed once so that a prize text needs no ICU call at all; rarer
// characters are computed when met.
class TracesCourantes {
 public:
  static constexpr UChar32 FIN = 0x3000;

  TracesCourantes() {
    debuts_.reserve(FIN - 0x80 + 1);
    for (UChar32 c = 0x80; c < FIN; ++c) {
      debuts_.push_back(static_cast<std::uint32_t>(traces_.size()));
      traces_ += U_IS_SURROGATE(c) ? std::string(" ") : trace_du_caractere(c);
    }
    debuts_.push_back(static_cast<std::uint32_t>(traces_.size()));
  }

  void ajouter(UChar32 c, std::string& sortie) const {
    if (c < 0x80 || c >= FIN) {
      sortie += trace_du_caractere(c);
      return;
    }
    const auto i = static_cast<std::size_t>(c - 0x80);
    sortie.append(traces_, debuts_[i], debuts_[i + 1] - debuts_[i]);
  }

 private:
  std::string traces_;
  std::vector<std::uint32_t> debuts_;
};

const TracesCourantes& traces_courantes() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const traces = new TracesCourantes;
  return *traces;
}

// Built at start rather than by the first request.
const TracesCourantes& TRACES_COURANTES = traces_courantes();

// The text reduced to words of a to z separated by spaces. A byte sequence that is not UTF-8
// is a separator, as the U+FFFD it stands for would be.
std::string lettres_et_espaces(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto taille = static_cast<std::int32_t>(texte.size());
  for (std::int32_t i = 0; i < taille;) {
    const std::uint8_t octet = octets[i];
    if (octet < 0x80) {
      ++i;
      const char bas = (octet >= 'A' && octet <= 'Z') ? static_cast<char>(octet - 'A' + 'a')
                                                      : static_cast<char>(octet);
      sortie += (bas >= 'a' && bas <= 'z') ? bas : ' ';
      continue;
    }
    UChar32 c;
    U8_NEXT(octets, i, taille, c);
    if (c < 0)
      sortie += ' ';
    else
      traces_courantes().ajouter(c, sortie);
  }
  return sortie;
}

bool mot_vide(std::string_view mot) {
  return std::find(_MOTS_VIDES.begin(), _MOTS_VIDES.end(), mot) != _MOTS_VIDES.end();
}

std::string_view texte_du_champ(const Json& concours, const char* cle) {
  if (!concours.is_object()) return {};
  const auto champ = concours.find(cle);
  if (champ == concours.end() || !champ->is_string()) return {};
  return champ->get_ref<const std::string&>();
}

// Positions of the contests kept, in the order of their prize's first appearance.
std::vector<std::size_t> positions_gardees(const Json& liste) {
  std::vector<std::size_t> gardes;
  if (!liste.is_array()) return gardes;
  // Signatures and URLs share one key space: a key maps to its slot in `gardes`.
  std::unordered_map<std::string, std::size_t> places;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    const Json& concours = liste[i];
    std::string cle = _signature_lot(std::string_view(), texte_du_champ(concours, "lot"));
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

std::string _signature_lot(std::string_view, std::string_view lot) {
  if (lot.size() > static_cast<std::size_t>(INT32_MAX)) return {};
  const std::string texte = lettres_et_espaces(lot);

  std::vector<std::string_view> mots;
  const std::string_view reste(texte);
  for (std::size_t debut = 0; debut < reste.size();) {
    const std::size_t fin = std::min(reste.find(' ', debut), reste.size());
    const std::string_view mot = reste.substr(debut, fin - debut);
    if (mot.size() >= LONGUEUR_MINIMALE && !mot_vide(mot)) mots.push_back(mot);
    debut = fin + 1;
  }
  std::sort(mots.begin(), mots.end());
  mots.erase(std::unique(mots.begin(), mots.end()), mots.end());
  // The cut comes after sorting: the six smallest words, not the first six of the text.
  if (mots.size() > MOTS_GARDES) mots.resize(MOTS_GARDES);

  std::string signature;
  for (const auto mot : mots) {
    if (!signature.empty()) signature += ' ';
    signature += mot;
  }
  return signature;
}

Json _dedupe_concours(const Json& liste) {
  Json resultat = Json::array();
  for (const std::size_t i : positions_gardees(liste)) resultat.push_back(liste[i]);
  return resultat;
}

Json _dedupe_concours(Json&& liste) {
  Json resultat = Json::array();
  for (const std::size_t i : positions_gardees(liste)) resultat.push_back(std::move(liste[i]));
  return resultat;
}

}  // namespace ludavia::analysis
