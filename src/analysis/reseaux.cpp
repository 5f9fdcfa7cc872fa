#include "analysis/reseaux.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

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

// The keywords are ASCII, so of an upper-cased text only its ASCII characters can take part in a
// match; every other character only separates them. Without a locale the full upper-case
// mapping of a text is that of each character in turn, so the ASCII it yields is known character
// by character. A few characters give ASCII letters: ß gives SS, the ligature ﬁ gives FI, the
// long s gives S, the dotless ı gives I.
class MajusculesAscii {
 public:
  MajusculesAscii() {
    // The characters that case mapping changes hold all those whose upper case differs.
    UErrorCode erreur = U_ZERO_ERROR;
    icu::UnicodeSet candidats;
    candidats.applyIntPropertyValue(UCHAR_CHANGES_WHEN_CASEMAPPED, 1, erreur);
    if (U_FAILURE(erreur)) return;
    for (int32_t r = 0; r < candidats.getRangeCount(); ++r)
      for (UChar32 c = std::max<UChar32>(candidats.getRangeStart(r), 0x80);
           c <= candidats.getRangeEnd(r); ++c) {
        icu::UnicodeString u(c);
        u.toUpper(icu::Locale::getRoot());
        std::string trace;
        bool ascii = false;
        for (int32_t i = 0; i < u.length(); ++i) {
          const char16_t unite = u.charAt(i);
          ascii = ascii || unite < 0x80;
          if (unite < 0x80)
            trace += static_cast<char>(unite);
          else if (trace.empty() || trace.back() != SEPARATEUR)
            trace += SEPARATEUR;
        }
        if (!ascii) continue;
        traces_.push_back({c, std::move(trace)});
        if (c < FIN_BMP)
          dans_bmp_[static_cast<std::size_t>(c) >> 6] |= std::uint64_t{1} << (c & 63);
      }
  }

  // The upper-cased text, each run of non-ASCII characters it would hold shortened to one byte
  // that no keyword holds.
  void ecrire(std::string_view texte, std::string& sortie) const {
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto taille = static_cast<int32_t>(texte.size());
    for (int32_t i = 0; i < taille;) {
      // A run of ASCII at once, each of a to z without its 0x20 bit: eight bytes at a time, then
      // the rest one by one. Stores go through plain pointers: a store through the string would
      // make the compiler reload it.
      int32_t fin = i;
      while (taille - fin >= 8) {
        std::uint64_t huit;
        std::memcpy(&huit, octets + fin, sizeof huit);
        if (huit & 0x8080808080808080ULL) break;
        fin += 8;
      }
      while (fin < taille && octets[fin] < 0x80) ++fin;
      if (fin > i) {
        const std::size_t debut = sortie.size(), n = static_cast<std::size_t>(fin - i);
        sortie.resize(debut + n);
        const std::uint8_t* source = octets + i;
        char* cible = sortie.data() + debut;
        std::size_t j = 0;
        for (; j + 8 <= n; j += 8) {
          std::uint64_t huit;
          std::memcpy(&huit, source + j, sizeof huit);
          const auto minuscules = (huit + 0x1f1f1f1f1f1f1f1fULL) & ~(huit + 0x0505050505050505ULL) &
                                  0x8080808080808080ULL;
          huit ^= minuscules >> 2;
          std::memcpy(cible + j, &huit, sizeof huit);
        }
        for (; j < n; ++j) {
          const std::uint8_t octet = source[j];
          cible[j] = static_cast<char>(static_cast<unsigned>(octet - 'a') < 26u ? octet - 'a' + 'A'
                                                                                : octet);
        }
        i = fin;
        continue;
      }
      UChar32 c;
      U8_NEXT(octets, i, taille, c);  // a malformed sequence gives a negative value: U+FFFD
      if (const auto* trace = trouver(c))
        sortie += trace->texte;
      else if (sortie.empty() || sortie.back() != SEPARATEUR)
        sortie += SEPARATEUR;
    }
  }

 private:
  static constexpr char SEPARATEUR = '\x80';
  static constexpr UChar32 FIN_BMP = 0x10000;
  struct Trace {
    UChar32 c;
    std::string texte;
  };

  const Trace* trouver(UChar32 c) const {
    // Most characters met (accented letters, quotes, €, the no-break spaces) have none.
    if (c < 0 || (c < FIN_BMP && !(dans_bmp_[static_cast<std::size_t>(c) >> 6] >> (c & 63) & 1)))
      return nullptr;
    const auto trace = std::lower_bound(traces_.begin(), traces_.end(), c,
                                        [](const Trace& t, UChar32 x) { return t.c < x; });
    return trace != traces_.end() && trace->c == c ? &*trace : nullptr;
  }

  std::vector<Trace> traces_;                           // in code point order
  std::array<std::uint64_t, FIN_BMP / 64> dans_bmp_{};  // the BMP characters of traces_
};

const MajusculesAscii& majuscules_ascii() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const table = new MajusculesAscii;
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
    for (std::size_t r = 0; r < REGLES_RESEAUX.size(); ++r)
      for (const auto mot : REGLES_RESEAUX[r].mots)
        if (!mot.empty()) regles_[r] |= bit(mot);
    for (const auto mot : MOTIFS_SOCIAL) social_ |= bit(mot);
  }

  // One bit per keyword that occurs in the text. Keywords are looked for only where the text
  // holds the first two letters of one of them, and compared in full only when their first four
  // letters are there.
  std::uint64_t trouves(std::string_view texte) const {
    std::uint64_t bits = 0;
    const std::size_t taille = texte.size();
    for (std::size_t i = 0; i + 1 < taille; ++i) {
      const auto groupe = paires_[debut_paire(texte[i], texte[i + 1])];
      if (groupe == 0) continue;
      for (const auto k : groupes_[groupe - 1]) {
        const auto& mot = mots_[k];
        if (mot.texte.size() > taille - i) continue;
        std::uint32_t debut;
        std::memcpy(&debut, texte.data() + i, sizeof debut);
        if (debut == mot.debut &&
            std::memcmp(texte.data() + i + 4, mot.texte.data() + 4, mot.texte.size() - 4) == 0)
          bits |= std::uint64_t{1} << k;
      }
    }
    return bits;
  }

  std::uint64_t regle(std::size_t r) const { return regles_[r]; }
  std::uint64_t social() const { return social_; }

 private:
  struct Mot {
    std::string_view texte;  // four bytes or more
    std::uint32_t debut;     // its first four bytes
  };

  std::uint64_t bit(std::string_view mot) {
    auto k = static_cast<std::size_t>(
        std::find_if(mots_.begin(), mots_.end(), [&](const Mot& m) { return m.texte == mot; }) -
        mots_.begin());
    if (k == mots_.size()) {
      assert(mot.size() >= 4 && k < 64);
      Mot m{mot, 0};
      std::memcpy(&m.debut, mot.data(), sizeof m.debut);
      mots_.push_back(m);
      auto& groupe = paires_[debut_paire(mot[0], mot[1])];
      if (groupe == 0) {
        groupes_.emplace_back();
        groupe = static_cast<std::uint8_t>(groupes_.size());
      }
      groupes_[groupe - 1].push_back(static_cast<std::uint8_t>(k));
    }
    return std::uint64_t{1} << k;
  }

  // The two bytes as an index of paires_; the bytes of the upper-cased text above 0x7f are all
  // the separator, which begins no keyword.
  static std::size_t debut_paire(char a, char b) {
    return (static_cast<std::size_t>(static_cast<unsigned char>(a) & 0x7f) << 7) |
           (static_cast<unsigned char>(b) & 0x7f);
  }

  std::vector<Mot> mots_;  // at most 64
  // For the first two bytes of some keywords, 1 + the index of their group; 0 otherwise.
  std::array<std::uint8_t, 0x80 * 0x80> paires_{};
  std::vector<std::vector<std::uint8_t>> groupes_;  // keyword indices
  std::array<std::uint64_t, REGLES_RESEAUX.size()> regles_{};
  std::uint64_t social_ = 0;
};

const MotsCles& mots_cles() {
  static const auto* const mots = new MotsCles;
  return *mots;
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
  const auto& majuscules = majuscules_ascii();
  majuscules.ecrire(titre, texte);
  texte += ' ';
  majuscules.ecrire(principe, texte);
  texte += ' ';
  majuscules.ecrire(conditions, texte);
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
