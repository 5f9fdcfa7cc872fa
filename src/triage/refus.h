#pragma once

#include <stdexcept>
#include <string>

#include "base/document.h"

namespace ludavia::triage {

// A request that the rules refuse: the French text that tells the user why, the HTTP status of
// the answer (400 unless said) and the members the answer carries besides {ok, message} (the
// setting at fault, say). Every other failure is the exception of the code that met it, and
// the server maps them all to answers in one place.
class Refus : public std::runtime_error {
 public:
  explicit Refus(const std::string& message, unsigned statut = 400,
                 Document complements = Document::object())
      : std::runtime_error(message), statut_(statut), complements_(std::move(complements)) {}
  unsigned statut() const { return statut_; }
  const Document& complements() const { return complements_; }

 private:
  unsigned statut_;
  Document complements_;
};

}  // namespace ludavia::triage
