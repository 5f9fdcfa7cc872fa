/*
 * Parses JSON text into an ordered Document with limits on nesting depth and on members per
 * object. A repeated member name keeps its first position and takes the last value. simdjson is
 * tried first and its DOM converted recursively by Conversion. When simdjson does not accept the
 * text, nlohmann's event reader runs with Construction as its handler, which builds the same
 * document or throws nlohmann's parse error. Both paths refuse NUL bytes beforehand and throw
 * JsonRefuse past a limit.
 */
#include "base/lecture_json.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace ludavia::base {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Up to this many members a repeated name is found by a plain search.
constexpr std::size_t PETIT_OBJET = 16;

[[noreturn]] void trop_profond() { throw JsonRefuse("le JSON est imbriqué trop profondément"); }
[[noreturn]] void trop_de_membres() { throw JsonRefuse("un objet JSON a trop de membres"); }

// --- The fast way: simdjson's document, converted. -------------------------------------------

class Conversion {
 public:
  explicit Conversion(const LimitesJson& limites) : limites_(limites) {}

  // niveau is the depth of e counted in containers, with the root at 1. Example: with profondeur
  // 2, [[1]] passes, but the third array of [[[1]]] is at level 3 and throws.
  Document convertir(element e, int niveau) {
    switch (e.type()) {
      case element_type::OBJECT:
        if (niveau > limites_.profondeur) trop_profond();
        return convertir_objet(e.get_object().value_unsafe(), niveau);
      case element_type::ARRAY: {
        if (niveau > limites_.profondeur) trop_profond();
        const simdjson::dom::array source = e.get_array().value_unsafe();
        Document d = Document::array();
        auto& elements = d.get_ref<Document::array_t&>();
        elements.reserve(source.size());
        // Each element is converted one level down. Scalars never check the level.
        for (const element v : source) elements.push_back(convertir(v, niveau + 1));
        return d;
      }
      case element_type::STRING:
        return Document(std::string(e.get_string().value_unsafe()));
      case element_type::INT64: {
        // nlohmann keeps a number written without a sign as unsigned.
        const std::int64_t n = e.get_int64().value_unsafe();
        // Example: 5 becomes unsigned and -5 signed, as nlohmann's own reader gives them, so both
        // paths yield equal documents.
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

 private:
  Document convertir_objet(simdjson::dom::object source, int niveau) {
    Document d = Document::object();
    auto& membres = d.get_ref<Document::object_t&>();
    const std::size_t taille = source.size();
    // The reservation is capped at the limit, so a huge object cannot reserve past what will be
    // kept before it throws.
    membres.reserve(std::min(taille, limites_.membres));
    // Up to 16 members, a linear search for repeats stays cheap.
    if (taille <= PETIT_OBJET) {
      for (const simdjson::dom::key_value_pair membre : source) {
        const std::string_view nom = membre.key;
        const auto deja = std::find_if(membres.begin(), membres.end(),
                                       [nom](const auto& m) { return m.first == nom; });
        if (deja != membres.end()) {
          // A repeat replaces the value in place and does not count against the limit. Example:
          // {"a":1,"b":2,"a":3} gives {"a":3,"b":2}.
          deja->second = convertir(membre.value, niveau + 1);
        } else {
          if (membres.size() >= limites_.membres) trop_de_membres();
          membres.emplace_back(std::string(nom), convertir(membre.value, niveau + 1));
        }
      }
      return d;
    }
    // The map records each name's index in membres. Its string_view keys point into the parser's
    // memory, which outlives this call.
    std::unordered_map<std::string_view, std::size_t> places;
    places.reserve(taille);
    for (const simdjson::dom::key_value_pair membre : source) {
      // The index recorded is where the member will land if its name is new.
      const auto [place, nouveau] = places.try_emplace(membre.key, membres.size());
      if (nouveau) {
        if (membres.size() >= limites_.membres) trop_de_membres();
        membres.emplace_back(std::string(membre.key), convertir(membre.value, niveau + 1));
      } else {
        (membres.begin() + static_cast<std::ptrdiff_t>(place->second))->second =
            convertir(membre.value, niveau + 1);
      }
    }
    return d;
  }

  const LimitesJson& limites_;
};

// --- The careful way: nlohmann's event reader, building the document itself. ----------------

// Builds the document from nlohmann's events, as its own builder does, except that an object
// finds a repeated member name through an index once it is large, and that depth and size stay
// within the limits. nlohmann's reader keeps its own state on the heap: nothing here recurses.
class Construction {
 public:
  explicit Construction(const LimitesJson& limites) : limites_(limites) {}

  // This holds the finished document once sax_parse returns.
  Document racine;

  bool null() { return placer(nullptr); }
  bool boolean(bool v) { return placer(v); }
  bool number_integer(std::int64_t v) { return placer(v); }
  bool number_unsigned(std::uint64_t v) { return placer(v); }
  bool number_float(double v, const std::string&) { return placer(v); }
  bool string(std::string& v) { return placer(std::move(v)); }
  bool binary(Document::binary_t& v) { return placer(std::move(v)); }
  bool start_object(std::size_t) { return ouvrir(Document::object()); }
  bool start_array(std::size_t) { return ouvrir(Document::array()); }
  bool end_object() { return fermer(); }
  bool end_array() { return fermer(); }

  // Called for each member name, just before its value. The index by name is built the first time
  // an object already holds 16 members, and from then on every new name is added to it.
  bool key(std::string& nom) {
    Cadre& cadre = pile_.back();
    auto& membres = cadre.valeur->get_ref<Document::object_t&>();
    if (cadre.places.empty() && membres.size() >= PETIT_OBJET) {
      for (std::size_t i = 0; i < membres.size(); ++i)
        cadre.places.emplace((membres.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
    }
    std::size_t place = membres.size();
    if (cadre.places.empty()) {
      const auto deja = std::find_if(membres.begin(), membres.end(),
                                     [&nom](const auto& m) { return m.first == nom; });
      // When nothing is found, place equals the size, which marks a new name.
      place = static_cast<std::size_t>(deja - membres.begin());
    } else {
      // A new name is entered with the next index, and a known name gives back its existing index.
      place = cadre.places.try_emplace(nom, membres.size()).first->second;
    }
    if (place == membres.size()) {
      if (membres.size() >= limites_.membres) trop_de_membres();
      // The null is only a placeholder, which the value's event overwrites through cadre.membre.
      membres.emplace_back(std::move(nom), nullptr);
    }
    // The pointer into membres stays valid until the next emplace_back on this object, which comes
    // only with the next key, after the value has been set.
    cadre.membre = &(membres.begin() + static_cast<std::ptrdiff_t>(place))->second;
    return true;
  }

  template <class Erreur>
  bool parse_error(std::size_t, const std::string&, const Erreur& erreur) {
    // Errors leave through this exception, so sax_parse never returns with a half-built document.
    throw erreur;
  }

 private:
  struct Cadre {
    Document* valeur;
    // For an object: the member the next value goes to, and once it is large, where each name is.
    Document* membre = nullptr;
    std::unordered_map<std::string, std::size_t> places;
  };

  // Puts `v` where the next value goes and returns where it landed.
  Document* poser(Document&& v) {
    // With no open container, the value is the root.
    if (pile_.empty()) {
      racine = std::move(v);
      return &racine;
    }
    Cadre& cadre = pile_.back();
    if (cadre.valeur->is_array()) {
      auto& elements = cadre.valeur->get_ref<Document::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *cadre.membre = std::move(v);
    return cadre.membre;
  }

  bool placer(Document&& v) {
    poser(std::move(v));
    return true;
  }

  bool ouvrir(Document&& conteneur) {
    // Example: with profondeur 2 and two containers open, a third throws, the same bound
    // Conversion keeps.
    if (static_cast<int>(pile_.size()) >= limites_.profondeur) trop_profond();
    // The frame points to where the container landed in its parent. That address holds because the
    // parent gains no member or element until this container closes.
    pile_.push_back({poser(std::move(conteneur)), nullptr, {}});
    return true;
  }

  bool fermer() {
    // The container already sits in its parent, so closing only drops its frame.
    pile_.pop_back();
    return true;
  }

  const LimitesJson& limites_;
  // One frame per open container, innermost last.
  std::vector<Cadre> pile_;
};

Document lire(std::string_view texte, bool en_place, const LimitesJson& limites) {
  // A raw NUL is never valid JSON; refused here, it can end no reader's text early.
  if (std::memchr(texte.data(), '\0', texte.size()) != nullptr)
    throw JsonRefuse("le texte contient un octet nul");
  simdjson::dom::parser lecteur;
  element racine;
  // The third argument lets simdjson copy the text into a padded buffer when it cannot read it in
  // place.
  if (lecteur.parse(texte.data(), texte.size(), !en_place).get(racine) == simdjson::SUCCESS)
    return Conversion(limites).convertir(racine, 1);
  // Any simdjson failure falls back here. Invalid text then throws nlohmann's parse error, and a
  // text within the limits is built.
  Construction construction(limites);
  Document::sax_parse(texte.begin(), texte.end(), &construction);
  return std::move(construction.racine);
}

}  // namespace

// Whatever margin callers keep for in-place reading must cover simdjson's padding.
static_assert(MARGE_LECTURE_JSON >= simdjson::SIMDJSON_PADDING);

Document lire_json(const std::string& texte, LimitesJson limites) {
  // Example: size 100, capacity 200 and padding 64 give 100 spare bytes, so simdjson reads the
  // buffer without copying it.
  const bool en_place = texte.capacity() - texte.size() >= simdjson::SIMDJSON_PADDING;
  return lire(texte, en_place, limites);
}

Document lire_json(std::string_view texte, LimitesJson limites) {
  // A string_view's spare room is unknown, so its text is always copied.
  return lire(texte, false, limites);
}

bool utf8_valide(std::string_view texte) {
  // Validates UTF-8 with simdjson, without parsing anything.
  return simdjson::validate_utf8(texte.data(), texte.size());
}

}  // namespace ludavia::base
