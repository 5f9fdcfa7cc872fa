// The window on Linux: GTK 3 and WebKit2GTK, built as a module of its own that the program
// loads only when it shows its window. The server never carries the GTK stack, and a machine
// without WebKit still runs the program, in the default browser.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>

namespace {

// The window while it is shown; read by other threads only to know whether there is one.
GtkWidget* fenetre_montree = nullptr;
std::atomic<bool> montree{false};

gboolean presenter(gpointer) {
  if (fenetre_montree) gtk_window_present(GTK_WINDOW(fenetre_montree));
  return G_SOURCE_REMOVE;
}

void fermee(GtkWidget*, gpointer) {
  montree = false;
  fenetre_montree = nullptr;
  gtk_main_quit();
}

// ---- Measuring mode ----
// With LUDAVIA_MESURE_FENETRE set, the window tells on standard error when it is first drawn
// and each time a page has drawn its content (the pages post to the "ludaviaAffichage"
// handler, which exists only then), and loads each address read from standard input, one per
// line. bench/mesurer_fenetre.sh times and weighs the window this way.

void signaler(const char* evenement, const char* detail) {
  std::fprintf(stderr, "ludavia-mesure %s %lld %s\n", evenement,
               static_cast<long long>(g_get_real_time()), detail);
  std::fflush(stderr);
}

gboolean premier_dessin(GtkWidget* fenetre, cairo_t*, gpointer) {
  signaler("fenetre", "");
  g_signal_handlers_disconnect_by_func(fenetre, reinterpret_cast<gpointer>(premier_dessin),
                                       nullptr);
  return FALSE;
}

void page_affichee(WebKitUserContentManager*, gpointer, gpointer vue) {
  const char* adresse = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(vue));
  signaler("page", adresse ? adresse : "");
}

gboolean ordre_lu(GIOChannel* canal, GIOCondition, gpointer vue) {
  gchar* ligne = nullptr;
  gsize longueur = 0;
  if (g_io_channel_read_line(canal, &ligne, &longueur, nullptr, nullptr) != G_IO_STATUS_NORMAL)
    return G_SOURCE_REMOVE;
  g_strchomp(ligne);
  if (*ligne) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), ligne);
  g_free(ligne);
  return G_SOURCE_CONTINUE;
}

void mesurer(GtkWidget* fenetre, GtkWidget* vue) {
  g_signal_connect_after(fenetre, "draw", G_CALLBACK(premier_dessin), nullptr);
  WebKitUserContentManager* contenu =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(vue));
  g_signal_connect(contenu, "script-message-received::ludaviaAffichage", G_CALLBACK(page_affichee),
                   vue);
  webkit_user_content_manager_register_script_message_handler(contenu, "ludaviaAffichage");
  GIOChannel* entree = g_io_channel_unix_new(0);
  g_io_add_watch(entree, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), ordre_lu, vue);
  g_io_channel_unref(entree);
}

// The web view, set for what it shows: a few pages of the program itself, served locally,
// one at a time. Each setting here was kept because bench/mesurer_fenetre.sh showed it made
// the window lighter.
GtkWidget* creer_vue() {
  // No memory cache and no back/forward cache: a page left is freed at once (otherwise each
  // visit of the triage page added some 6 MB that stayed), and the pages come from this
  // machine anyway.
  webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                     WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  GtkWidget* vue = webkit_web_view_new();
  // Plain pages without animation or canvas draw no slower without the GPU (faster here), and
  // the web process is some 120 MB lighter without its compositing buffers.
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(vue)),
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return vue;
}

}  // namespace

// Asks the window's own loop to bring it to the front; callable from any thread.
extern "C" __attribute__((visibility("default"))) int ludavia_premier_plan() {
  if (!montree) return 0;
  g_idle_add(presenter, nullptr);
  return 1;
}

extern "C" __attribute__((visibility("default"))) int ludavia_afficher_fenetre(
    const char* titre, const char* adresse, int largeur, int hauteur, int largeur_min,
    int hauteur_min) {
  // Names the program for the window system and for the web view's stored data.
  g_set_prgname("ludavia");
  g_set_application_name(titre);
  // Without a display GTK cannot start: the caller falls back to the default browser.
  if (!gtk_init_check(nullptr, nullptr)) return 0;

  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!fenetre) return 0;
  gtk_window_set_title(GTK_WINDOW(fenetre), titre);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), largeur, hauteur);
  GdkGeometry limites{};
  limites.min_width = largeur_min;
  limites.min_height = hauteur_min;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &limites, GDK_HINT_MIN_SIZE);

  GtkWidget* vue = creer_vue();
  if (!vue) {
    gtk_widget_destroy(fenetre);
    return 0;
  }
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(fermee), nullptr);
  if (g_getenv("LUDAVIA_MESURE_FENETRE")) mesurer(fenetre, vue);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vue), adresse);
  gtk_widget_show_all(fenetre);
  fenetre_montree = fenetre;
  montree = true;
  gtk_main();
  return 1;
}
