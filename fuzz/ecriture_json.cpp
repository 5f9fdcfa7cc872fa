// The JSON writer: ecrire_json must write byte for byte what nlohmann's dump writes (bad UTF-8
// replaced), and what it writes must read back as the same document. Each input is used twice:
// as a JSON text, read by the program's reader, and as the recipe of a document built directly,
// with what no text can give: bytes that are not UTF-8, NaN and infinities, binary values, and
// nesting past the writer's bound.
#include "http/ecriture_json.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/lecture_json.h"
#include "comparaison.h"

namespace {

using ludavia::base::lire_json;
using ludavia::fuzz::Document;
using ludavia::fuzz::echec;
using ludavia::fuzz::identiques;
using ludavia::fuzz::montrer;
using ludavia::http::ecrire_json;

std::string par_nlohmann(const Document& d) {
  return d.dump(-1, ' ', false, Document::error_handler_t::replace);
}

// A document built from the input, and whether its written text can read back as itself.
class Recette {
 public:
  explicit Recette(FuzzedDataProvider& octets) : octets_(octets) {}

  bool relisible = true;

  Document valeur(int niveau) {
    if (octets_.remaining_bytes() == 0 || niveau > 200) return nullptr;
    switch (octets_.ConsumeIntegralInRange(0, 10)) {
      case 0:
        return nullptr;
      case 1:
        return octets_.ConsumeBool();
      case 2:
        return octets_.ConsumeIntegral<std::int64_t>();
      case 3:
        return octets_.ConsumeIntegral<std::uint64_t>();
      case 4: {
        const double x = octets_.ConsumeFloatingPoint<double>();
        if (!std::isfinite(x)) relisible = false;
        return x;
      }
      case 5:
        return texte();
      case 6: {
        relisible = false;
        return Document::binary(
            octets_.ConsumeBytes<std::uint8_t>(octets_.ConsumeIntegral<std::uint8_t>()));
      }
      case 7: {
        // A chain of containers, deep enough to cross the writer's bound.
        const int chaine = octets_.ConsumeIntegralInRange(1, 70);
        Document d = valeur(niveau + chaine);
        for (int i = 0; i < chaine; ++i) {
          Document conteneur =
              i % 2 ? Document::array({std::move(d)}) : Document::object({{"a", std::move(d)}});
          d = std::move(conteneur);
        }
        return d;
      }
      case 8:
      case 9: {
        Document d = Document::array();
        const int n = octets_.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < n; ++i) d.push_back(valeur(niveau + 1));
        return d;
      }
      default: {
        Document d = Document::object();
        const int n = octets_.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < n; ++i) {
          const std::string nom = texte();
          d[nom] = valeur(niveau + 1);
        }
        return d;
      }
    }
  }

 private:
  std::string texte() {
    std::string t = octets_.ConsumeRandomLengthString(64);
    if (!ludavia::base::utf8_valide(t)) relisible = false;
    return t;
  }

  FuzzedDataProvider& octets_;
};

// The nesting of a document: 0 for a plain value, the outermost container counting as 1.
int profondeur(const Document& d) {
  int p = 0;
  if (d.is_structured())
    for (const Document& enfant : d) p = std::max(p, profondeur(enfant));
  return d.is_structured() ? p + 1 : 0;
}

void comme_nlohmann(const Document& d) {
  const std::string ecrit = ecrire_json(d);
  const std::string attendu = par_nlohmann(d);
  if (ecrit != attendu) echec("ecrire_json écrit " + ecrit + " au lieu de " + attendu);
}

void relu_a_l_identique(const Document& d) {
  const std::string ecrit = ecrire_json(d);
  Document relu;
  try {
    relu = lire_json(ecrit);
  } catch (const std::exception& e) {
    echec("le texte écrit " + ecrit + " ne se relit pas : " + e.what());
  }
  if (!identiques(relu, d)) echec("relu " + montrer(relu) + " au lieu de " + montrer(d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string texte(reinterpret_cast<const char*>(donnees), taille);
  try {
    const Document lu = lire_json(texte);
    comme_nlohmann(lu);
    relu_a_l_identique(lu);
  } catch (const ludavia::base::JsonRefuse&) {
  } catch (const Document::exception&) {
  }

  FuzzedDataProvider octets(donnees, taille);
  Recette recette(octets);
  const Document construit = recette.valeur(1);
  if (const int p = profondeur(construit); p > ludavia::base::PROFONDEUR_MAX_JSON) {
    // Deeper than anything read from outside: refused, never recursed into.
    try {
      (void)ecrire_json(construit);
      echec("un document de profondeur " + std::to_string(p) + " est écrit");
    } catch (const std::length_error&) {
    }
    return 0;
  }
  comme_nlohmann(construit);
  if (recette.relisible) relu_a_l_identique(construit);
  return 0;
}
