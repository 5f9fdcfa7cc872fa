#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dossiers.h"
#include "store/local_store.h"
#include "triage/ouverts_recents.h"
#include "triage/ouverture.h"

// What the routes share for the life of the program. Built once at start, then only read (the
// list of recently opened pages and the opening's progress guard their own changes).
namespace ludavia::http {

struct Contexte {
  store::Dossiers dossiers;
  std::shared_ptr<store::LocalStore> store;
  // The companion extension's folder as the main page shows it (tests point it elsewhere).
  std::filesystem::path dossier_extension;
  // Where to look for Chrome; the usual places when unset (tests give a fake one, or none).
  std::optional<std::vector<std::string>> candidats_chrome;
  std::shared_ptr<triage::OuvertsRecents> ouverts_recents =
      std::make_shared<triage::OuvertsRecents>();
  // How far the opening under way has gone.
  std::shared_ptr<triage::EtatOuverture> ouverture = std::make_shared<triage::EtatOuverture>();
  // Shows the program to the user again (its window brought to the front, or its page opened in
  // the default browser); false when it could not. Unset: nothing to show.
  std::function<bool()> montrer;
};

}  // namespace ludavia::http
