#include "app/interface.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "app/console.h"
#include "app/fenetre.h"
#include "base/chemins_systeme.h"
#include "browser/processus.h"
#include "http/client_local.h"
#include "http/serveur.h"
#include "server_client/api_client.h"
#include "store/config.h"
#include "store/local_store.h"

namespace ludavia::app {

std::string adresse_locale(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

namespace {

std::filesystem::path dossier_programme(store::TypeBuild type,
                                        const std::filesystem::path& dossier_sources) {
  // A development build works from its source tree. A packaged build works from the executable's
  // folder, or from the current folder when that folder cannot be found.
  if (type == store::TypeBuild::developpement) return dossier_sources;
  auto dossier = base::dossier_executable();
  return dossier.empty() ? std::filesystem::current_path() : dossier;
}

}  // namespace

int lancer(store::TypeBuild type, const std::filesystem::path& dossier_sources) {
  console::init();

  const auto programme = dossier_programme(type, dossier_sources);
  std::error_code ignore;
  // A failure is ignored, and the program carries on in whatever folder it started in.
  std::filesystem::current_path(programme, ignore);

  // The HTTP client is set up before any thread exists.
  server_client::initialiser_api_client();

  auto contexte = std::make_shared<http::Contexte>();
  contexte->dossiers =
      store::choisir_dossiers(type, programme, base::variable_env, base::dossier_maison());
  contexte->dossier_extension = store::dossier_extension(programme);
  // The tracking database is ready before any request can reach it.
  try {
    // A store that cannot open ends the start with status 1 and the store's own message.
    contexte->store = std::make_shared<store::LocalStore>(contexte->dossiers.base());
  } catch (const std::exception& e) {
    std::cerr << "Ludavia ne peut pas démarrer : " << e.what() << ".\n";
    return 1;
  }
  store::amorcer_config(contexte->dossiers);

  const std::string adresse = adresse_locale(PORT);
  // A second start asks this one to show itself: its window, else its page in the browser.
  contexte->montrer = [adresse] {
    return fenetre_au_premier_plan() || browser::ouvrir_navigateur_defaut(adresse);
  };

  std::unique_ptr<http::Serveur> serveur;
  try {
    serveur = std::make_unique<http::Serveur>(contexte, PORT);
  } catch (const http::EcouteImpossible& e) {
    // Both branches end with status 1. Only a busy port is taken as a sign of a running copy, so
    // only then does this start allow the foreground and ask that copy to show itself.
    if (e.occupe()) {
      std::cerr << "Ludavia ne peut pas démarrer : le port " << PORT
                << " de 127.0.0.1 est déjà utilisé (Ludavia est peut-être déjà ouvert).\n";
      autoriser_premier_plan();
      if (http::demander_premier_plan(PORT))
        std::cerr << "Ludavia était déjà ouvert : il vient de passer au premier plan.\n";
    } else {
      std::cerr << "Ludavia ne peut pas démarrer : impossible d'écouter sur 127.0.0.1:" << PORT
                << " (erreur " << e.code() << ").\n";
    }
    return 1;
  }
  serveur->demarrer();

  // This call blocks while the window is open and returns true after it closes. It returns false
  // when no window could be shown, and the browser then serves instead.
  if (!afficher_fenetre(
          {.adresse = adresse, .dossier_web = contexte->dossiers.donnees / "webview"})) {
    // Caught before the browser opens, so that Ctrl+C pressed as soon as it shows ends quietly.
    console::intercepter_interruption();
    std::cout << "Ludavia est ouvert à l'adresse " << adresse
              << " dans votre navigateur. Appuyez sur Ctrl+C pour l'arrêter." << std::endl;
    browser::ouvrir_navigateur_defaut(adresse);
    console::attendre_interruption();
  }

  // This is reached both after the window closes and after Ctrl+C in browser mode.
  serveur->arreter();
  return 0;
}

}  // namespace ludavia::app
