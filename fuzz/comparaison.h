#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "documents_identiques.h"

// What the JSON targets share: comparing two documents as the program needs them equal, and
// stopping on a broken promise with the evidence printed.
namespace ludavia::fuzz {

using Document = nlohmann::ordered_json;

using ludavia::essais::identiques;

// A document as evidence, whatever bytes its texts hold.
inline std::string montrer(const Document& d) {
  return d.dump(-1, ' ', true, Document::error_handler_t::replace);
}

// Stops the run so that libFuzzer keeps the input: abort() is reported as a crash.
[[noreturn]] inline void echec(const std::string& quoi) {
  std::fprintf(stderr, "\n== promesse non tenue : %s\n", quoi.c_str());
  std::abort();
}

inline void verifier(bool condition, const char* quoi) {
  if (!condition) echec(quoi);
}

}  // namespace ludavia::fuzz
