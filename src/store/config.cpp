/*
 * Loads, saves and seeds the user's configuration through the base file helpers. charger_config
 * tries config.json, then the example, then the built-in document. amorcer_config copies the
 * example into place at first start, and enregistrer_config writes the whole document back.
 */
#include "store/config.h"

#include <iostream>
#include <system_error>

#include "base/fichiers.h"
#include "base/lecture_json.h"

namespace ludavia::store {

using base::lire_fichier;
using base::remplacer_fichier;

Document config_integree() {
  Document cfg;
  cfg["serveur"] = {{"url", ""}, {"api_key", ""}};
  cfg["options"] = Document::object();
  return cfg;
}

Document charger_config(const Dossiers& dossiers) {
  // The first file that exists wins, so an invalid config.json throws rather than falling back to
  // the example. An error while testing existence counts as absent.
  for (const auto& chemin : {dossiers.config(), dossiers.exemple()}) {
    std::error_code ec;
    if (!std::filesystem::exists(chemin, ec)) continue;
    const std::string texte = lire_fichier(chemin);
    try {
      return base::lire_json(texte);
    } catch (const std::exception& e) {
      // The library's own text goes to standard error; the user sees the French message.
      std::cerr << "ludavia : " << chemin.filename().string() << " : " << e.what() << '\n';
      throw ConfigIllisible("Vos réglages sont illisibles : le fichier " +
                            chemin.filename().string() +
                            " n'est pas un document JSON valide. Corrigez-le, ou supprimez-le "
                            "pour repartir des réglages d'exemple.");
    }
  }
  return config_integree();
}

void enregistrer_config(const Dossiers& dossiers, const Document& cfg) {
  // error_handler_t::replace turns invalid UTF-8 in strings into U+FFFD instead of letting dump
  // throw.
  remplacer_fichier(dossiers.config(), cfg.dump(2, ' ', false, Document::error_handler_t::replace));
}

void amorcer_config(const Dossiers& dossiers) {
  std::error_code ec;
  // When existence cannot be determined (ec set), nothing is written, so an existing file is never
  // overwritten.
  if (std::filesystem::exists(dossiers.config(), ec) || ec) return;
  if (!std::filesystem::exists(dossiers.exemple(), ec)) return;
  try {
    remplacer_fichier(dossiers.config(), lire_fichier(dossiers.exemple()));
  } catch (const std::exception&) {
    // The readers fall back to the example itself until the first save.
  }
}

}  // namespace ludavia::store
