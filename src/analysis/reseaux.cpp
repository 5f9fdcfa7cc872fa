#include "analysis/reseaux.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>

#include "analysis/recherche_mots.h"
#include "base/champs.h"
#include "base/unicode.h"
#include "base/url.h"

namespace ludavia::analysis {

using base::domaine_de;
using base::minuscules;
using base::TableParCaractere;
using base::texte_de;
using base::vrai;

namespace {

// The keywords are ASCII, so of an upper-cased text only its ASCII characters can take part in a
// match; every other character only separates them. Without a locale the full upper-case
// mapping of a text is that of each character in turn, so the ASCII it yields is known character
// by character. A few characters give ASCII letters: ß gives SS, the ligature ﬁ gives FI, the
// long s gives S, the dotless ı gives I.
constexpr char SEPARATEUR = '\x80';  // in no keyword

// The upper case of a character, each run of non-ASCII characters it holds shortened to the
// separator.
std::string trace_majuscule(UChar32 c) {
  if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_UPPERCASED)) return std::string(1, SEPARATEUR);
  icu::UnicodeString u(c);
  u.toUpper(icu::Locale::getRoot());
  std::string trace;
  for (int32_t i = 0; i < u.length(); ++i) {
    const char16_t unite = u.charAt(i);
    if (unite < 0x80)
      trace += static_cast<char>(unite);
    else if (trace.empty() || trace.back() != SEPARATEUR)
      trace += SEPARATEUR;
  }
  return trace;
}

// ASCII a to z turned into A to Z, every other byte kept.
struct AsciiEnMajuscules {
  static char un(std::uint8_t octet) {
    return static_cast<char>(static_cast<unsigned>(octet - 'a') < 26u ? octet & ~0x20 : octet);
  }
  static std::uint64_t huit(std::uint64_t octets) {
    const auto minuscules = (octets + 0x1f1f1f1f1f1f1f1fULL) & ~(octets + 0x0505050505050505ULL) &
                            0x8080808080808080ULL;
    return octets ^ (minuscules >> 2);
  }
};

const TableParCaractere& majuscules_ascii() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const table = new TableParCaractere(trace_majuscule);
  return *table;
}

// "m.facebook.com" is Facebook; "notfacebook.com" and "facebook.com.example" are not.
bool sur_domaine(std::string_view domaine, std::string_view reference) {
  if (domaine.empty() || reference.empty()) return false;
  if (domaine == reference) return true;
  return domaine.size() > reference.size() && domaine.ends_with(reference) &&
         domaine[domaine.size() - reference.size() - 1] == '.';
}

// Every keyword of the rules and of MOTIFS_SOCIAL once, looked for in a single pass.
class MotsCles {
 public:
  MotsCles() {
    std::vector<std::string_view> mots;
    auto bit = [&](std::string_view mot) {
      auto k = static_cast<std::size_t>(std::find(mots.begin(), mots.end(), mot) - mots.begin());
      if (k == mots.size()) mots.push_back(mot);
      return std::uint64_t{1} << k;
    };
    for (std::size_t r = 0; r < REGLES_RESEAUX.size(); ++r)
      for (const auto mot : REGLES_RESEAUX[r].mots)
        if (!mot.empty()) regles_[r] |= bit(mot);
    for (const auto mot : MOTIFS_SOCIAL) social_ |= bit(mot);
    assert(mots.size() <= 64);
    std::vector<std::pair<std::string, std::uint16_t>> valeurs;
    for (std::size_t k = 0; k < mots.size(); ++k)
      valeurs.emplace_back(mots[k], static_cast<std::uint16_t>(k));
    recherche_ = std::make_unique<RechercheDeMots>(valeurs);
  }

  // One bit per keyword that occurs in the text.
  std::uint64_t trouves(std::string_view texte) const {
    std::uint64_t bits = 0;
    recherche_->chercher(texte, [&](std::uint16_t k) {
      bits |= std::uint64_t{1} << k;
      return true;
    });
    return bits;
  }

  std::uint64_t regle(std::size_t r) const { return regles_[r]; }
  std::uint64_t social() const { return social_; }

 private:
  std::unique_ptr<RechercheDeMots> recherche_;
  std::array<std::uint64_t, REGLES_RESEAUX.size()> regles_{};
  std::uint64_t social_ = 0;
};

const MotsCles& mots_cles() {
  static const auto* const mots = new MotsCles;
  return *mots;
}

// Built at start rather than by the first request.
[[maybe_unused]] const TableParCaractere& MAJUSCULES_ASCII = majuscules_ascii();
[[maybe_unused]] const MotsCles& MOTS_CLES = mots_cles();

}  // namespace

std::optional<std::string_view> reseau_social(std::string_view titre, std::string_view principe,
                                              std::string_view conditions,
                                              std::string_view url_finale) {
  const std::string domaine = url_finale.empty() ? std::string() : domaine_de(url_finale);
  std::string texte;
  texte.reserve(titre.size() + principe.size() + conditions.size() + 24);
  const auto& majuscules = majuscules_ascii();
  majuscules.transcrire<AsciiEnMajuscules>(titre, texte);
  texte += ' ';
  majuscules.transcrire<AsciiEnMajuscules>(principe, texte);
  texte += ' ';
  majuscules.transcrire<AsciiEnMajuscules>(conditions, texte);
  const auto& mots = mots_cles();
  const auto trouves = mots.trouves(texte);

  for (std::size_t r = 0; r < REGLES_RESEAUX.size(); ++r) {
    const auto& regle = REGLES_RESEAUX[r];
    if (trouves & mots.regle(r)) return regle.reseau;
    if (std::any_of(regle.domaines.begin(), regle.domaines.end(),
                    [&](auto d) { return sur_domaine(domaine, d); }))
      return regle.reseau;
  }
  if (trouves & mots.social()) return AUTRE;
  return std::nullopt;
}

std::optional<std::string_view> reseau_social(const Document& concours) {
  return reseau_social(texte_de(concours, "titre"), texte_de(concours, "principe"),
                       texte_de(concours, "conditions"), texte_de(concours, "url_finale"));
}

bool est_social(std::string_view titre, std::string_view principe, std::string_view conditions,
                std::string_view url_finale) {
  return reseau_social(titre, principe, conditions, url_finale).has_value();
}

bool est_social(const Document& concours) { return reseau_social(concours).has_value(); }

std::vector<std::string> reseaux_bloques_de(const Document& options) {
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

bool reseau_bloque(const Document& concours, const std::vector<std::string>& reseaux_bloques) {
  if (reseaux_bloques.empty()) return false;
  const auto reseau = reseau_social(concours);
  return reseau && std::find(reseaux_bloques.begin(), reseaux_bloques.end(), *reseau) !=
                       reseaux_bloques.end();
}

}  // namespace ludavia::analysis
