#pragma once

#include <string>

#include "base/document.h"

// Writing the JSON answers quickly.
namespace ludavia::http {

// The compact text of `document`, byte for byte what
// `document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)` gives (a text
// that is not valid UTF-8 is written with U+FFFD in place of its bad bytes), several times
// faster on long lists of texts. A document nested deeper than base::PROFONDEUR_MAX_JSON (no
// document read from outside can be) throws std::length_error instead of being recursed into.
std::string ecrire_json(const Document& document);

}  // namespace ludavia::http
