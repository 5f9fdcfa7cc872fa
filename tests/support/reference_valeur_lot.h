#pragma once

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/montants.h"
#include "analysis/prix_standard.h"
#include "base/unicode.h"

// The prize value rules in their plain form, slow and plainly right, which the tests and the rules'
// fuzzing target hold the program's fast readers to: the amount rule run as the regular expression
// montants.h writes it, and the estimate as each row of the price table tried in turn.
namespace ludavia::essais {

// A code point as UTF-8, for the tests that walk all of them.
inline std::string utf8(UChar32 c) {
  std::string sortie;
  icu::UnicodeString(c).toUTF8String(sortie);
  return sortie;
}

inline bool hors_surrogats(UChar32 c) { return c < 0xD800 || c > 0xDFFF; }

// The amount rule's expression, assembled from the rule's own pieces and compiled by ICU,
// case-insensitive. Group 1 is the amount's text. Never destroyed, like the program's tables.
inline const icu::RegexPattern& motif_montant() {
  static const icu::RegexPattern* const motif = [] {
    using namespace ludavia::analysis;
    std::string texte = "(";
    texte.append(CHIFFRES_DU_MONTANT)
        .append("[")
        .append(CHIFFRES_DU_MONTANT)
        .append(ESPACES_DU_MONTANT)
        .append("]{0,")
        .append(std::to_string(SUITE_DU_MONTANT))
        .append("})")
        .append(ESPACES_DU_MONTANT)
        .append("*(?:\\Q")
        .append(EURO_SIGNE)
        .append("\\E|\\Q")
        .append(EURO_MOT)
        .append("\\E)");
    UErrorCode erreur = U_ZERO_ERROR;
    auto* compile = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(texte),
                                               UREGEX_CASE_INSENSITIVE, erreur);
    if (U_FAILURE(erreur) || !compile) std::abort();
    return compile;
  }();
  return *motif;
}

// The largest amount the expression finds in the text, its digits read in any script; 0 when it
// finds none, -1 when ICU fails (which no reader of amounts answers).
inline std::int64_t montant_selon_le_motif(std::string_view texte) {
  UErrorCode erreur = U_ZERO_ERROR;
  const auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texte.data(), static_cast<std::int32_t>(texte.size())));
  const std::unique_ptr<icu::RegexMatcher> recherche(motif_montant().matcher(u, erreur));
  if (U_FAILURE(erreur)) return -1;
  std::int64_t plus_grand = 0;
  while (recherche->find(erreur)) {
    std::int64_t nombre = 0;
    for (std::int32_t i = recherche->start(1, erreur); i < recherche->end(1, erreur);) {
      const UChar32 c = u.char32At(i);
      if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) nombre = nombre * 10 + u_charDigitValue(c);
      i += U16_LENGTH(c);
    }
    plus_grand = std::max(plus_grand, nombre);
  }
  return U_SUCCESS(erreur) ? plus_grand : -1;
}

// The word characters of the whole-word rule (index_des_mots.h): a to z, 0 to 9 and
// U+00E0..U+00FF; every other code point is a boundary.
inline bool caractere_de_mot(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0xE0 && c <= 0xFF);
}

// One line's keywords found as whole words in an already lower-cased UTF-8 text: every
// occurrence of every keyword, and the code points on both sides of it.
class MotsEntiers {
 public:
  explicit MotsEntiers(std::vector<std::string> mots) : mots_(std::move(mots)) {}

  bool trouve(std::string_view texte) const {
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto taille = static_cast<std::int32_t>(texte.size());
    for (const auto& mot : mots_)
      // Every occurrence counts: "vélos et vélo" holds the word "vélo" at its second one.
      for (auto debut = texte.find(mot); debut != std::string_view::npos;
           debut = texte.find(mot, debut + 1)) {
        auto avant = static_cast<std::int32_t>(debut);
        auto apres = static_cast<std::int32_t>(debut + mot.size());
        UChar32 gauche = -1, droite = -1;
        if (avant > 0) U8_PREV(octets, 0, avant, gauche);
        if (apres < taille) U8_NEXT(octets, apres, taille, droite);
        if (!caractere_de_mot(gauche) && !caractere_de_mot(droite)) return true;
      }
    return false;
  }

 private:
  std::vector<std::string> mots_;
};

// The first of the lines with a keyword in the lower-cased text, or their number when none has.
inline std::size_t premiere_ligne_une_a_une(const std::vector<MotsEntiers>& lignes,
                                            std::string_view texte_minuscule) {
  for (std::size_t i = 0; i < lignes.size(); ++i)
    if (lignes[i].trouve(texte_minuscule)) return i;
  return lignes.size();
}

// The rows of the price table, one MotsEntiers each, in the table's order.
inline const std::vector<MotsEntiers>& lignes_des_prix() {
  static const auto* const lignes = [] {
    auto* liste = new std::vector<MotsEntiers>;
    for (const auto& ligne : analysis::PRIX_STANDARD) liste->emplace_back(ligne.mots);
    return liste;
  }();
  return *lignes;
}

// The estimate as its rule states it: the text lower-cased whole, then the price of the first row
// with a keyword in it.
inline std::int64_t estimation_une_ligne_apres_l_autre(std::string_view texte) {
  const std::size_t ligne = premiere_ligne_une_a_une(lignes_des_prix(), base::minuscules(texte));
  return ligne < analysis::PRIX_STANDARD.size() ? analysis::PRIX_STANDARD[ligne].prix
                                                : analysis::ESTIMATION_PAR_DEFAUT;
}

}  // namespace ludavia::essais
