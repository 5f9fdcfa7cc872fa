#include "base/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ludavia::base {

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

// What NFKD leaves in ASCII of a character, lower-cased. NFKD decomposes each character on its
// own and then only reorders combining marks, never an ASCII character, so the normalised form
// of a text is, character after character, what each one leaves.
std::string residu_ascii(UChar32 c) {
  std::string residu;
  icu::UnicodeString decomposition;
  const auto* forme = forme_nfkd();
  if (!forme || !forme->getDecomposition(c, decomposition)) return residu;
  for (int32_t i = 0; i < decomposition.length(); ++i) {
    const char16_t unite = decomposition.charAt(i);
    if (unite < 0x80) residu += AsciiEnMinuscules::un(static_cast<std::uint8_t>(unite));
  }
  return residu;
}

std::string utf8_de(UChar32 c) {
  std::string utf8;
  icu::UnicodeString(c).toUTF8String(utf8);
  return utf8;
}

// The lower case of a character alone; most characters have none of their own.
std::string minuscules_du_caractere(UChar32 c) {
  if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED)) return utf8_de(c);
  return minuscules(utf8_de(c));
}

// Never destroyed: detached request threads may still use them while the process exits.
const TableParCaractere& table_residus() {
  static const auto* const table = new TableParCaractere(residu_ascii);
  return *table;
}

const TableParCaractere& table_minuscules() {
  // Without a locale, the capital sigma is the only character whose lower case depends on
  // its neighbours.
  static const auto* const table = new TableParCaractere(minuscules_du_caractere, {0x3A3});
  return *table;
}

// Built at start rather than by the first request.
[[maybe_unused]] const TableParCaractere& TABLE_RESIDUS = table_residus();
[[maybe_unused]] const TableParCaractere& TABLE_MINUSCULES = table_minuscules();

}  // namespace

TableParCaractere::TableParCaractere(Regle regle, std::initializer_list<UChar32> selon_contexte)
    : regle_(regle) {
  images_.reserve(FIN - 0x80);
  for (UChar32 c = 0x80; c < FIN; ++c) {
    Image image{};
    const std::string calculee = U_IS_SURROGATE(c) ? std::string() : regle_(c);
    if (calculee.size() <= sizeof image.octets) {
      image.taille = static_cast<std::uint8_t>(calculee.size());
      std::memcpy(image.octets, calculee.data(), calculee.size());
    } else {
      image.taille = PAR_LA_REGLE;
    }
    images_.push_back(image);
  }
  for (const UChar32 c : selon_contexte) {
    assert(c >= 0x80 && c < FIN);
    images_[static_cast<std::size_t>(c - 0x80)].taille = CONTEXTE;
  }
}

void ajouter_normalise_simple(std::string_view texte, std::string& sortie) {
  table_residus().transcrire<AsciiEnMinuscules>(texte, sortie);
}

void ajouter_minuscules(std::string_view texte, std::string& sortie) {
  const std::size_t debut = sortie.size();
  if (table_minuscules().transcrire<AsciiEnMinuscules>(texte, sortie)) return;
  sortie.resize(debut);
  sortie += minuscules(texte);
}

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

std::string normalise_simple(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  ajouter_normalise_simple(texte, sortie);
  return sortie;
}

}  // namespace ludavia::base
