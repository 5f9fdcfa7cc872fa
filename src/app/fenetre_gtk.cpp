#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/fenetre.h"

namespace ludavia::app {

bool afficher_fenetre(const ParametresFenetre& p) {
  // Without a display GTK cannot start: the caller falls back to the default browser.
  if (!gtk_init_check(nullptr, nullptr)) return false;

  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!fenetre) return false;
  gtk_window_set_title(GTK_WINDOW(fenetre), p.titre.c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenetre), p.largeur, p.hauteur);
  GdkGeometry limites{};
  limites.min_width = p.largeur_min;
  limites.min_height = p.hauteur_min;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &limites, GDK_HINT_MIN_SIZE);

  GtkWidget* vue = webkit_web_view_new();
  if (!vue) {
    gtk_widget_destroy(fenetre);
    return false;
  }
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), p.adresse.c_str());
  gtk_widget_show_all(fenetre);
  gtk_main();
  return true;
}

}  // namespace ludavia::app
