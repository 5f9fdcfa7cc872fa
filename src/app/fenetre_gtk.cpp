// The window on Linux: GTK 3 and WebKit2GTK, built as a module of its own that the program
// loads only when it shows its window. The server never carries the GTK stack, and a machine
// without WebKit still runs the program, in the default browser.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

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

// ---- No GL driver in this process ----
// The window draws without the GPU (see creer_vue), and this process never draws with GL. Yet
// GTK, when it opens an X11 display, asks GL which visuals it offers, and WebKit's web context,
// when it is made, asks EGL what the GPU can share: each loads the system's GL driver, which on
// Mesa brings in LLVM, some 25 MB of this process for nothing. So GTK starts with its GL
// switched off, and the web context is made while libglvnd, which reads its list of EGL drivers
// once per process, finds none. The environment is put back at once: WebKit's web process,
// started afterwards, draws the pages and needs its EGL driver. Meanwhile no page has been asked
// for yet, and nothing else of the program reads or hands on its environment.

// Sets an environment variable for the life of the object, then puts back what was there.
class VariableProvisoire {
 public:
  VariableProvisoire(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* avant = g_getenv(nom)) avant_ = avant;
    g_setenv(nom, valeur, TRUE);
  }
  ~VariableProvisoire() {
    if (avant_)
      g_setenv(nom_, avant_->c_str(), TRUE);
    else
      g_unsetenv(nom_);
  }
  VariableProvisoire(const VariableProvisoire&) = delete;
  VariableProvisoire& operator=(const VariableProvisoire&) = delete;

 private:
  const char* nom_;
  std::optional<std::string> avant_;
};

bool initialiser_gtk() {
  // A choice of the user's own is left as it is.
  if (g_getenv("GDK_GL")) return gtk_init_check(nullptr, nullptr);
  VariableProvisoire sans_gl("GDK_GL", "disable");
  return gtk_init_check(nullptr, nullptr);
}

WebKitWebContext* contexte_web() {
  // An empty list of EGL driver files: libglvnd then loads no driver in this process.
  VariableProvisoire sans_egl("__EGL_VENDOR_LIBRARY_FILENAMES", "");
  return webkit_web_context_get_default();
}

// The web view, set for what it shows: a few pages of the program itself, served locally,
// one at a time. Each setting here was kept because bench/mesurer_fenetre.sh showed it made
// the window lighter.
GtkWidget* creer_vue() {
  // No memory cache and no back/forward cache: a page left is freed at once (otherwise each
  // visit of the triage page added some 6 MB that stayed), and the pages come from this
  // machine anyway.
  webkit_web_context_set_cache_model(contexte_web(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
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
  if (!initialiser_gtk()) return 0;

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
