#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "app/fenetre.h"
#include "base/chemins_systeme.h"

namespace ludavia::app {

namespace {

constexpr const char* MODULE = "libludavia_fenetre.so";

using Afficher = int (*)(const char*, const char*, int, int, int, int);
using PremierPlan = int (*)();

// The module's front request, once the module is loaded.
std::atomic<PremierPlan> premier_plan{nullptr};

}  // namespace

bool afficher_fenetre(const ParametresFenetre& p) {
#ifndef __APPLE__
  // Without an X11 or Wayland display to show it on, the window module and the GTK and WebKit
  // libraries it brings (some 35 MB) are not loaded at all: the program serves the default
  // browser. (GTK on macOS draws without either.)
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
#endif
  // The module sits beside the executable; without it (or without the libraries it needs)
  // there is no window to show.
  const auto chemin = base::dossier_executable() / MODULE;
  void* module = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  auto afficher = reinterpret_cast<Afficher>(dlsym(module, "ludavia_afficher_fenetre"));
  premier_plan = reinterpret_cast<PremierPlan>(dlsym(module, "ludavia_premier_plan"));
  // The module is never unloaded: GTK keeps state and exit handlers of its own once loaded.
  return afficher && afficher(p.titre.c_str(), p.adresse.c_str(), p.largeur, p.hauteur,
                              p.largeur_min, p.hauteur_min) != 0;
}

// Any X11 or Wayland client may ask for the foreground; the window manager decides.
void autoriser_premier_plan() {}

bool fenetre_au_premier_plan() {
  const PremierPlan fonction = premier_plan;
  return fonction && fonction() != 0;
}

}  // namespace ludavia::app
