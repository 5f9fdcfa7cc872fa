/*
 * Reads JSON text with simdjson and copies the resulting tree into an nlohmann ordered_json
 * document, handing any text simdjson refuses to nlohmann's parser. convertir dispatches on the
 * element type: it recurses into arrays itself and through convertir_objet into objects. Strings
 * are copied into owned storage while the parser that backs the views is still alive inside
 * lire_json.
 */
#include "server_client/lecture_json.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace ludavia::server_client {

namespace {

using Document = nlohmann::ordered_json;
using simdjson::dom::element;
using simdjson::dom::element_type;

// Up to this many members a repeated name is found by a plain search.
constexpr std::size_t PETIT_OBJET = 16;

// Declared ahead because convertir_objet and convertir call each other.
Document convertir(element e);

Document convertir_objet(simdjson::dom::object source) {
  Document d = Document::object();
  auto& membres = d.get_ref<Document::object_t&>();
  const std::size_t taille = source.size();
  membres.reserve(taille);
  // A repeated name keeps its first place but takes the later value: {"a":1,"b":2,"a":3} gives a:3
  // then b:2. Small objects find the earlier member by a linear search; larger ones use the index
  // map below.
  if (taille <= PETIT_OBJET) {
    for (const auto [nom, valeur] : source) {
      const auto deja = std::find_if(membres.begin(), membres.end(),
                                     [nom](const auto& m) { return m.first == nom; });
      if (deja != membres.end())
        deja->second = convertir(valeur);
      else
        membres.emplace_back(std::string(nom), convertir(valeur));
    }
    return d;
  }
  // The keys are views into the parser's buffer, valid for as long as the parser lives.
  std::unordered_map<std::string_view, std::size_t> places;
  places.reserve(taille);
  for (const auto [nom, valeur] : source) {
    // Records the index the member is about to get (membres.size()) before emplace_back puts it
    // there.
    const auto [place, nouveau] = places.try_emplace(nom, membres.size());
    if (nouveau)
      membres.emplace_back(std::string(nom), convertir(valeur));
    else
      (membres.begin() + static_cast<std::ptrdiff_t>(place->second))->second = convertir(valeur);
  }
  return d;
}

Document convertir(element e) {
  switch (e.type()) {
    case element_type::OBJECT:
      return convertir_objet(e.get_object().value_unsafe());
    case element_type::ARRAY: {
      const simdjson::dom::array source = e.get_array().value_unsafe();
      Document d = Document::array();
      auto& elements = d.get_ref<Document::array_t&>();
      elements.reserve(source.size());
      for (const element v : source) elements.push_back(convertir(v));
      return d;
    }
    case element_type::STRING:
      return Document(std::string(e.get_string().value_unsafe()));
    case element_type::INT64: {
      // nlohmann keeps a number written without a sign as unsigned.
      const std::int64_t n = e.get_int64().value_unsafe();
      // 5 becomes unsigned and -5 signed, matching the types nlohmann's own parser would give.
      return n >= 0 ? Document(static_cast<std::uint64_t>(n)) : Document(n);
    }
    case element_type::UINT64:
      return Document(e.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return Document(e.get_double().value_unsafe());
    case element_type::BOOL:
      return Document(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return Document(nullptr);
}

}  // namespace

static_assert(MARGE_LECTURE_JSON >= simdjson::SIMDJSON_PADDING);

Document lire_json(const std::string& texte) {
  simdjson::dom::parser lecteur;
  element racine;
  // A failure of any kind goes to Document::parse, which throws nlohmann's parse_error when the
  // text really is invalid.
  if (lecteur.parse(texte).get(racine) == simdjson::SUCCESS) return convertir(racine);
  return Document::parse(texte);
}

bool utf8_valide(std::string_view texte) {
  return simdjson::validate_utf8(texte.data(), texte.size());
}

}  // namespace ludavia::server_client
