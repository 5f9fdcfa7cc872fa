#pragma once

#include <array>
#include <concepts>
#include <string>
#include <string_view>

#include "base/document.h"

// Recognises the same prize listed by several directory sites, from its prize text alone.
namespace ludavia::analysis {

// Filler words of prize texts, never part of a signature. The three-letter ones are kept as
// written, though the four-letter minimum already leaves them out.
inline constexpr std::array<std::string_view, 27> MOTS_VIDES = {
    "and",     "des",     "dun",      "les",      "lot",      "sur",      "the",
    "une",     "avec",    "chez",     "dans",     "dune",     "lots",     "plus",
    "pour",    "euros",   "gagner",   "gagnez",   "offert",   "valeur",   "compose",
    "environ", "offerts", "composee", "composes", "personne", "personnes"};

// The distinctive words of the prize text `lot`: lower-cased, accents removed, every character
// but a to z taken as a separator, words of four letters or more that are not filler words,
// each once, the six alphabetically smallest, joined by single spaces. Empty when no word is
// left (or the text is empty, which stands for an absent one). `titre` is ignored: titles
// differ between listings of one prize.
std::string signature_lot(std::string_view titre, std::string_view lot);

// The same from a record's fields: a JSON text is read; null (pass it for an absent member) or
// any other kind of value counts as the empty text.
template <std::same_as<Document> Json>
std::string signature_lot(const Json& titre, const Json& lot) {
  const auto texte = [](const Json& champ) {
    return champ.is_string() ? std::string_view(champ.template get_ref<const std::string&>())
                             : std::string_view();
  };
  return signature_lot(texte(titre), texte(lot));
}

// One contest per prize, in the order in which each prize first appears in `liste`. A prize is
// known by its signature, or by its participation_url when the signature is empty; a contest
// with neither stands alone. Among listings of one prize, the first with a non-empty
// url_finale (the organiser's own page) replaces a kept one without it, at the kept one's
// place. The records are returned unchanged; anything but an array gives an empty array.
Document dedupe_concours(const Document& liste);

// The same, moving the kept records out of `liste` instead of copying them.
Document dedupe_concours(Document&& liste);

}  // namespace ludavia::analysis
