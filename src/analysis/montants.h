#pragma once

#include <cstdint>
#include <string_view>

// The amounts in euros that a text states. Texts are UTF-8; a byte sequence that is not UTF-8
// reads as U+FFFD.
namespace ludavia::analysis {

// The amount rule, the one definition of what counts as an amount in euros:
//
//   1. a decimal digit, of any script (CHIFFRES_DU_MONTANT);
//   2. then as many characters as follow, up to SUITE_DU_MONTANT, each a digit or whitespace
//      (ESPACES_DU_MONTANT);
//   3. then any whitespace;
//   4. then the currency: the sign EURO_SIGNE, or the word EURO_MOT in any case ("euros" holds
//      it; its "s" starts no amount, so it changes nothing).
//
// The amount's value is the digits of 1 and 2 read in base ten, whitespace left out. A text is
// read from its start as a regular expression search would: after an amount, the search goes on
// after its currency; at a digit that starts none, at the next character. As an ICU regular
// expression, case-insensitive, each name standing for its value and [CHIFFRES ESPACES] for the
// union of the two classes:
//
//   (CHIFFRES[CHIFFRES ESPACES]{0,SUITE})ESPACES*(?:EURO_SIGNE|EURO_MOT)
//
// montant_declare reads amounts without that expression, from tables built from these values;
// the tests build the expression from them too and hold the reader to it.

// The rule's classes, in ICU's set syntax. \p{White_Space} leaves out U+001C..U+001F, which the
// rule counts as whitespace, as ICU's u_isspace does.
inline constexpr std::string_view CHIFFRES_DU_MONTANT = "[\\p{Nd}]";
inline constexpr std::string_view ESPACES_DU_MONTANT = "[\\p{White_Space}\\x{1C}-\\x{1F}]";
// Digits or whitespace after the first digit: an amount's run is at most ten characters long.
inline constexpr int SUITE_DU_MONTANT = 9;
inline constexpr std::string_view EURO_SIGNE = "\xE2\x82\xAC";  // €, in UTF-8
// Lower case; only ASCII letters fold to these, so reading it in any case is an ASCII fold.
inline constexpr std::string_view EURO_MOT = "euro";

// The largest amount the text states under the amount rule, 0 when it states none.
std::int64_t montant_declare(std::string_view texte);

}  // namespace ludavia::analysis
