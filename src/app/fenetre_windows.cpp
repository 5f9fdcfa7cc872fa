// The window on Windows: a Win32 window holding a WebView2 control.
#include <windows.h>

#include <WebView2.h>
#include <wrl.h>

#include <atomic>

#include "app/fenetre.h"
#include "base/texte_windows.h"

namespace ludavia::app {

namespace {

using Microsoft::WRL::Callback;
using Microsoft::WRL::ComPtr;

// The window while it is shown, for a front request from another thread.
std::atomic<HWND> fenetre_montree{nullptr};

// State shared between afficher_fenetre, which owns it on its stack, and the window procedure,
// which finds it through GWLP_USERDATA. The minimums are in 96-dpi pixels. The controller and the
// view stay null until the asynchronous web view setup succeeds, and echec records that setup gave
// up.
struct Etat {
  int largeur_min = 0;
  int hauteur_min = 0;
  ComPtr<ICoreWebView2Controller> controleur;
  ComPtr<ICoreWebView2> vue;
  bool echec = false;
};

// Outer window size for a client area given in 96-dpi pixels.
SIZE taille_exterieure(int largeur, int hauteur, UINT dpi) {
  // Example: a width of 800 at 144 dpi gives MulDiv(800, 144, 96) = 1200 device pixels. The frame
  // and title bar for that dpi are then added around it.
  RECT r{0, 0, MulDiv(largeur, dpi, 96), MulDiv(hauteur, dpi, 96)};
  AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  return {r.right - r.left, r.bottom - r.top};
}

LRESULT CALLBACK procedure(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
  // This stays null until SetWindowLongPtrW runs after CreateWindowExW. Messages sent during
  // creation, WM_GETMINMAXINFO among them, arrive before that, hence the null checks below.
  auto* etat = reinterpret_cast<Etat*>(GetWindowLongPtrW(fenetre, GWLP_USERDATA));
  switch (message) {
    case WM_GETMINMAXINFO:
      if (etat) {
        // The minimum is recomputed at each query with the window's current dpi, so on another
        // monitor the minimum client area stays the same in 96-dpi pixels.
        const SIZE min =
            taille_exterieure(etat->largeur_min, etat->hauteur_min, GetDpiForWindow(fenetre));
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {min.cx, min.cy};
      }
      return 0;
    case WM_SIZE:
      // The controller arrives only once setup completes, and until then a resize has nothing to
      // follow.
      if (etat && etat->controleur) {
        RECT r;
        GetClientRect(fenetre, &r);
        etat->controleur->put_Bounds(r);
      }
      return 0;
    case WM_DESTROY:
      // The handle is cleared first, so a front request from another thread stops using it. The
      // quit message ends the loop in afficher_fenetre, whether the user closed the window or
      // abandonner destroyed it.
      fenetre_montree = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(fenetre, message, w, l);
}

}  // namespace

bool afficher_fenetre(const ParametresFenetre& p) {
  // Without the WebView2 runtime there is no window to show.
  LPWSTR version = nullptr;
  // The query fails, or gives null, when no WebView2 runtime is available. The string it allocates
  // is freed at once.
  if (FAILED(GetAvailableCoreWebView2BrowserVersionString(nullptr, &version)) || !version)
    return false;
  CoTaskMemFree(version);
  // WebView2 needs a single-threaded apartment on the thread that creates it and runs its
  // callbacks.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = procedure;
  classe.hInstance = instance;
  classe.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  classe.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  classe.lpszClassName = L"LudaviaFenetre";
  RegisterClassExW(&classe);

  Etat etat{p.largeur_min, p.hauteur_min};
  const SIZE initiale = taille_exterieure(p.largeur, p.hauteur, GetDpiForSystem());
  HWND fenetre = CreateWindowExW(0, classe.lpszClassName, base::utf16(p.titre).c_str(),
                                 WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, initiale.cx,
                                 initiale.cy, nullptr, nullptr, instance, nullptr);
  if (!fenetre) return false;
  // From here on the procedure sees etat. It lives on this stack until the function returns, which
  // happens only after the message loop has ended.
  SetWindowLongPtrW(fenetre, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&etat));

  // A web view that cannot be set up ends the window: the caller then opens the browser.
  auto abandonner = [&] {
    etat.echec = true;
    DestroyWindow(fenetre);
  };
  const std::wstring adresse = base::utf16(p.adresse);
  // Both lambdas capture locals by reference. They run later, dispatched by the message loop
  // below, while those locals are still alive. p.dossier_web is the web view's user data folder.
  const HRESULT hr = CreateCoreWebView2EnvironmentWithOptions(
      nullptr, p.dossier_web.wstring().c_str(), nullptr,
      Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          [&](HRESULT resultat, ICoreWebView2Environment* environnement) -> HRESULT {
            if (FAILED(resultat) || !environnement) {
              abandonner();
              return S_OK;
            }
            return environnement->CreateCoreWebView2Controller(
                fenetre,
                Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                    [&](HRESULT resultat2, ICoreWebView2Controller* controleur) -> HRESULT {
                      if (FAILED(resultat2) || !controleur) {
                        abandonner();
                        return S_OK;
                      }
                      etat.controleur = controleur;
                      controleur->get_CoreWebView2(&etat.vue);
                      RECT r;
                      GetClientRect(fenetre, &r);
                      controleur->put_Bounds(r);
                      etat.vue->Navigate(adresse.c_str());
                      return S_OK;
                    })
                    .Get());
          })
          .Get());
  // When setup cannot even start, the window is destroyed and the pending messages, the posted
  // quit among them, are drained so none reach a later loop on this thread.
  if (FAILED(hr)) {
    DestroyWindow(fenetre);
    MSG reste;
    while (PeekMessageW(&reste, nullptr, 0, 0, PM_REMOVE)) {
    }
    return false;
  }

  ShowWindow(fenetre, SW_SHOWNORMAL);
  UpdateWindow(fenetre);
  fenetre_montree = fenetre;
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The view is released first, then the controller is closed and released, all before etat goes
  // out of scope.
  etat.vue.Reset();
  if (etat.controleur) etat.controleur->Close();
  etat.controleur.Reset();
  return !etat.echec;
}

// The second start calls this before its request, so the running copy's SetForegroundWindow is
// allowed to take effect.
void autoriser_premier_plan() { AllowSetForegroundWindow(ASFW_ANY); }

bool fenetre_au_premier_plan() {
  // The shared handle is read once, because WM_DESTROY on the window's thread may clear it at any
  // moment.
  const HWND fenetre = fenetre_montree;
  if (!fenetre) return false;
  // The second start that asked has allowed this process to take the foreground.
  ShowWindowAsync(fenetre, IsIconic(fenetre) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(fenetre);
  return true;
}

}  // namespace ludavia::app
