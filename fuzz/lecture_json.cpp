// The contest list reader against nlohmann's own: lire_json must give nlohmann's document or
// nlohmann's error for every text, except that it refuses (JsonRefuse) a text holding a raw NUL
// byte, or whose nesting or objects go beyond its limits before the text ends or fails. Each text
// is read the three ways the program passes it (a string with room for reading in place, a string
// without, a view), with the default limits and with small ones.
#include "base/lecture_json.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "comparaison.h"

namespace {

using ludavia::base::JsonRefuse;
using ludavia::base::LimitesJson;
using ludavia::base::lire_json;
using ludavia::fuzz::Document;
using ludavia::fuzz::echec;
using ludavia::fuzz::identiques;
using ludavia::fuzz::montrer;

// Follows nlohmann's reading event by event, as far as it gets, and notes whether it went past
// the limits on the way: a container deeper than allowed, or an object with one distinct member
// name too many.
class Depassement {
 public:
  explicit Depassement(const LimitesJson& limites) : limites_(limites) {}

  bool depasse = false;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t) { return true; }
  bool number_unsigned(std::uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Document::binary_t&) { return true; }
  bool start_object(std::size_t) { return ouvrir(true); }
  bool start_array(std::size_t) { return ouvrir(false); }
  bool end_object() { return fermer(); }
  bool end_array() { return fermer(); }
  bool key(std::string& nom) {
    std::set<std::string>& noms = pile_.back().noms;
    if (!noms.contains(nom) && noms.size() >= limites_.membres) return arreter();
    noms.insert(nom);
    return true;
  }
  template <class Erreur>
  bool parse_error(std::size_t, const std::string&, const Erreur&) {
    return false;
  }

 private:
  struct Cadre {
    bool objet;
    std::set<std::string> noms;
  };

  bool ouvrir(bool objet) {
    if (static_cast<int>(pile_.size()) + 1 > limites_.profondeur) return arreter();
    pile_.push_back({objet, {}});
    return true;
  }
  bool fermer() {
    pile_.pop_back();
    return true;
  }
  bool arreter() {
    depasse = true;
    return false;
  }

  const LimitesJson& limites_;
  std::vector<Cadre> pile_;
};

// A reading's outcome: the document, nlohmann's error number, or a refusal.
struct Refus {};
using Issue = std::variant<Document, int, Refus>;

std::string decrire(const Issue& issue) {
  if (const auto* d = std::get_if<Document>(&issue)) return "document " + montrer(*d);
  if (const auto* id = std::get_if<int>(&issue)) return "erreur " + std::to_string(*id);
  return "refus";
}

bool memes_issues(const Issue& a, const Issue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* d = std::get_if<Document>(&a)) return identiques(*d, std::get<Document>(b));
  if (const auto* id = std::get_if<int>(&a)) return *id == std::get<int>(b);
  return true;
}

template <class Lire>
Issue issue_de(Lire&& lire) {
  try {
    return lire();
  } catch (const JsonRefuse&) {
    return Refus{};
  } catch (const Document::exception& e) {
    return e.id;
  }
}

// What lire_json must give for `texte` under `limites`.
Issue attendu(const std::string& texte, const Issue& nlohmann, const LimitesJson& limites) {
  if (std::memchr(texte.data(), '\0', texte.size()) != nullptr) return Refus{};
  Depassement suivi(limites);
  Document::sax_parse(texte, &suivi, nlohmann::detail::input_format_t::json, true, false);
  return suivi.depasse ? Issue(Refus{}) : nlohmann;
}

void comparer(const std::string& texte, const Issue& nlohmann, const LimitesJson& limites) {
  const Issue voulu = attendu(texte, nlohmann, limites);

  std::string en_place;
  en_place.reserve(texte.size() + ludavia::base::MARGE_LECTURE_JSON);
  en_place.assign(texte);
  const std::string juste(texte);
  const Issue lus[] = {
      issue_de([&] { return lire_json(en_place, limites); }),
      issue_de([&] { return lire_json(juste, limites); }),
      issue_de([&] { return lire_json(std::string_view(texte), limites); }),
  };
  for (const Issue& lu : lus) {
    if (!memes_issues(lu, voulu))
      echec("lire_json (profondeur " + std::to_string(limites.profondeur) + ", membres " +
            std::to_string(limites.membres) + ") donne " + decrire(lu) + " au lieu de " +
            decrire(voulu));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string texte(reinterpret_cast<const char*>(donnees), taille);
  const Issue nlohmann = issue_de([&] { return Document::parse(texte); });

  comparer(texte, nlohmann, {});
  // Small limits, chosen by the text's length so that an input always reads the same way.
  comparer(texte, nlohmann,
           {.profondeur = 1 + static_cast<int>(taille % 4), .membres = taille % 5});

  // The UTF-8 check agrees with the one nlohmann makes before writing a text.
  bool ecrit = true;
  try {
    (void)Document(texte).dump();
  } catch (const Document::type_error&) {
    ecrit = false;
  }
  if (ludavia::base::utf8_valide(texte) != ecrit)
    echec(std::string("utf8_valide donne ") + (ecrit ? "faux" : "vrai") +
          " pour un texte que nlohmann " + (ecrit ? "écrit" : "refuse"));
  return 0;
}
