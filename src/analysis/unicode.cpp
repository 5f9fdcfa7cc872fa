#include "analysis/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ludavia::analysis {

namespace {

icu::UnicodeString lire(std::string_view texte) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())));
}

std::string ecrire(const icu::UnicodeString& texte) {
  std::string sortie;
  texte.toUTF8String(sortie);
  return sortie;
}

std::string normaliser(std::string_view texte, const icu::Normalizer2* forme) {
  UErrorCode erreur = U_ZERO_ERROR;
  if (!forme) return std::string(texte);
  const auto resultat = forme->normalize(lire(texte), erreur);
  return U_SUCCESS(erreur) ? ecrire(resultat) : std::string(texte);
}

const icu::Normalizer2* forme_nfd() {
  UErrorCode erreur = U_ZERO_ERROR;
  static const icu::Normalizer2* forme = icu::Normalizer2::getNFDInstance(erreur);
  return forme;
}

const icu::Normalizer2* forme_nfkd() {
  UErrorCode erreur = U_ZERO_ERROR;
  static const icu::Normalizer2* forme = icu::Normalizer2::getNFKDInstance(erreur);
  return forme;
}

}  // namespace

std::string minuscules(std::string_view texte) {
  auto u = lire(texte);
  u.toLower(icu::Locale::getRoot());
  return ecrire(u);
}

std::string nfd(std::string_view texte) { return normaliser(texte, forme_nfd()); }
std::string nfkd(std::string_view texte) { return normaliser(texte, forme_nfkd()); }

std::string sans_marques(std::string_view texte) {
  const auto u = lire(texte);
  icu::UnicodeString sortie;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) sortie.append(c);
    i += U16_LENGTH(c);
  }
  return ecrire(sortie);
}

std::string _normalise_simple(std::string_view texte) {
  std::string ascii;
  for (char c : nfkd(texte))
    if (static_cast<unsigned char>(c) < 0x80) ascii += c;
  // Only ASCII is left: lower-casing it is the full mapping.
  for (char& c : ascii)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ascii;
}

}  // namespace ludavia::analysis
