#pragma once

#include <filesystem>
#include <string>

// The program's own window: a native web view around the local address.
namespace ludavia::app {

struct ParametresFenetre {
  std::string titre = "Ludavia";
  std::string adresse;
  int largeur = 1220;
  int hauteur = 840;
  int largeur_min = 900;
  int hauteur_min = 640;
  // Where a web view that needs a folder of its own (WebView2) keeps its data.
  std::filesystem::path dossier_web;
};

// Shows the window and runs its event loop until the user closes it; true then. False, at
// once, when no window can be shown (no display, no web view).
bool afficher_fenetre(const ParametresFenetre& parametres);

// Brings the window that afficher_fenetre shows to the front, from any thread; false when no
// window is shown.
bool fenetre_au_premier_plan();

// Lets the program already running take the foreground when this one asks it to (Windows only
// gives the foreground to a process that the foreground process allows).
void autoriser_premier_plan();

}  // namespace ludavia::app
