#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <thread>

#include "client_http.h"
#include "programme.h"

// Last: Xlib defines macros (None, Bool) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ludavia::test {
namespace {

using namespace std::chrono_literals;

// A private X server for the test, on a display number it picks itself.
class EcranVirtuel {
 public:
  EcranVirtuel() {
    int tube[2];
    if (pipe(tube) != 0) return;
    xvfb_ = std::make_unique<Processus>(
        "/usr/bin/Xvfb", std::map<std::string, std::optional<std::string>>{}, tmp_ / "xvfb.txt",
        std::vector<std::string>{"-displayfd", std::to_string(tube[1]), "-screen", "0",
                                 "1600x1000x24", "-nolisten", "tcp"});
    close(tube[1]);
    std::string numero;
    pollfd p{tube[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 15000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n') numero += c;
    close(tube[0]);
    if (!numero.empty()) nom_ = ":" + numero;
  }
  const std::string& nom() const { return nom_; }

 private:
  DossierTemporaire tmp_;
  std::unique_ptr<Processus> xvfb_;
  std::string nom_;
};

Window chercher_fenetre(Display* d, const char* titre) {
  Window racine, parent, *enfants = nullptr;
  unsigned n = 0;
  Window trouvee = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &racine, &parent, &enfants, &n)) {
    for (unsigned i = 0; i < n && !trouvee; ++i) {
      // Only a shown window counts: GTK also keeps hidden helper windows of its own.
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d, enfants[i], &a) || a.map_state != IsViewable) continue;
      char* nom = nullptr;
      if (XFetchName(d, enfants[i], &nom) && nom) {
        if (std::string(nom) == titre) trouvee = enfants[i];
        XFree(nom);
      }
    }
    if (enfants) XFree(enfants);
  }
  return trouvee;
}

struct Capture {
  int largeur = 0, hauteur = 0;
  std::vector<unsigned long> pixels;
};

Capture capturer(Display* d, Window w, int largeur, int hauteur) {
  Capture c;
  XImage* img = XGetImage(d, w, 0, 0, largeur, hauteur, AllPlanes, ZPixmap);
  if (!img) return c;
  c.largeur = largeur;
  c.hauteur = hauteur;
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) c.pixels.push_back(XGetPixel(img, x, y) & 0xffffff);
  XDestroyImage(img);
  return c;
}

void enregistrer_ppm(const Capture& c, const std::filesystem::path& fichier) {
  std::ofstream f(fichier, std::ios::binary);
  f << "P6\n" << c.largeur << " " << c.hauteur << "\n255\n";
  for (auto p : c.pixels) f.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
}

int ignorer_erreurs_x(Display*, XErrorEvent*) { return 0; }

// As a user sees it: a window titled "Ludavia", 1220 × 840, no smaller than 900 × 640, showing
// the main page; closing it ends the program and frees the port.
TEST(Fenetre, AfficheLaPagePrincipaleEtSeFermeProprement) {
  EcranVirtuel ecran;
  ASSERT_FALSE(ecran.nom().empty()) << "Xvfb did not start";
  XSetErrorHandler(ignorer_erreurs_x);
  Display* d = XOpenDisplay(ecran.nom().c_str());
  ASSERT_NE(d, nullptr);

  Programme p;
  auto proc = p.lancer(LUDAVIA_EXE_PAQUET, ecran.nom());
  Window w = 0;
  for (int i = 0; i < 600 && !w; ++i) {
    std::this_thread::sleep_for(50ms);
    w = chercher_fenetre(d, "Ludavia");
  }
  ASSERT_NE(w, 0u) << lire(p.erreurs);

  XWindowAttributes attributs{};
  XGetWindowAttributes(d, w, &attributs);
  EXPECT_EQ(attributs.width, 1220);
  EXPECT_EQ(attributs.height, 840);
  XSizeHints indices{};
  long fournis = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w, &indices, &fournis));
  EXPECT_TRUE(indices.flags & PMinSize);
  EXPECT_EQ(indices.min_width, 900);
  EXPECT_EQ(indices.min_height, 640);

  // The page is drawn once its blue "L" square shows among many other colours (text).
  constexpr unsigned long BLEU_LOGO = 0x2563eb;
  Capture capture;
  bool dessinee = false;
  for (int i = 0; i < 300 && !dessinee; ++i) {
    std::this_thread::sleep_for(100ms);
    capture = capturer(d, w, attributs.width, attributs.height);
    std::set<unsigned long> couleurs(capture.pixels.begin(), capture.pixels.end());
    dessinee = couleurs.size() > 20 && couleurs.contains(BLEU_LOGO);
  }
  enregistrer_ppm(capture, std::filesystem::current_path() / "capture_fenetre.ppm");
  EXPECT_TRUE(dessinee) << "the main page was not drawn; see capture_fenetre.ppm";

  // The page is drawn by WebKit's web process; the program itself loads no GL driver (Mesa's
  // brings in LLVM).
  const std::string chargees = lire("/proc/" + std::to_string(proc->pid()) + "/maps");
  EXPECT_NE(chargees.find("libwebkit2gtk"), std::string::npos);
  for (const char* pilote : {"/dri/", "libLLVM", "libEGL_mesa", "libGLX_mesa"})
    EXPECT_EQ(chargees.find(pilote), std::string::npos) << pilote;

  // Close the window as a window manager does when the user clicks its close button.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);

  EXPECT_EQ(proc->attendre(20s), 0) << lire(p.erreurs);
  EXPECT_TRUE(port_libre(PORT_PROGRAMME));
  EXPECT_FALSE(std::filesystem::exists(p.trace_navigateur)) << "the window opened no browser";
  XCloseDisplay(d);
}

// The measuring mode the window benchmark relies on: the window reports when it is first drawn,
// then when the main page has drawn its data (the page itself tells it).
TEST(Fenetre, ModeDeMesureSignaleLaFenetrePuisLaPageDessinee) {
  EcranVirtuel ecran;
  ASSERT_FALSE(ecran.nom().empty()) << "Xvfb did not start";
  Programme p;
  auto proc = p.lancer(LUDAVIA_EXE_PAQUET, ecran.nom(), {{"LUDAVIA_MESURE_FENETRE", "1"}});
  const std::string page = "http://127.0.0.1:" + std::to_string(PORT_PROGRAMME) + "/";
  std::string journal;
  for (int i = 0; i < 300 && journal.find(" " + page + "\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(100ms);
    journal = lire(p.erreurs);
  }
  const auto fenetre = journal.find("ludavia-mesure fenetre ");
  const auto dessinee = journal.find("ludavia-mesure page ");
  ASSERT_NE(dessinee, std::string::npos) << journal;
  EXPECT_NE(fenetre, std::string::npos) << journal;
  EXPECT_LT(fenetre, dessinee) << journal;
  EXPECT_NE(journal.find(" " + page + "\n", dessinee), std::string::npos) << journal;
  proc->signal(SIGTERM);
  proc->attendre(20s);
}

}  // namespace
}  // namespace ludavia::test
