#include "browser/chrome_orchestrator.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/url.h"
#include "browser/chrome_utils.h"
#include "browser/processus.h"

namespace ludavia::browser {

namespace {

// Chrome needs a moment to take each page as a tab of the window that the first one opened.
constexpr auto PAUSE_ENTRE_URLS = std::chrono::milliseconds(1200);
// And a moment to settle one profile's window before the next profile starts.
constexpr auto PAUSE_APRES_PROFIL = std::chrono::milliseconds(800);
constexpr std::size_t PROFILS_PAR_APPEL = 4;

bool dossier_existe(const std::string& dossier) {
  const std::filesystem::path p(std::u8string(dossier.begin(), dossier.end()));
  std::error_code ec;
  return p.is_absolute() && std::filesystem::is_directory(p, ec);
}

// Pins the profile: its folder name, and the user data folder when it exists at this moment.
void ajouter_profil(std::vector<std::string>& commande, std::string_view canal,
                    std::string_view profil) {
  if (profil.empty()) return;
  const std::string user_data = dossier_user_data_chrome(canal);
  if (dossier_existe(user_data)) commande.push_back("--user-data-dir=" + user_data);
  commande.push_back("--profile-directory=" + std::string(profil));
}

}  // namespace

// Only a web address may reach a command line or the default browser: anything else could be a
// local file, a script or an option. What is handed over must be exactly the address that was
// checked, so blanks in front and control characters (which browsers drop, and which would cut a
// command-line argument short) are refused rather than cleaned.
bool lancable(std::string_view url) {
  if (url.starts_with(' ')) return false;
  if (std::ranges::any_of(url, [](unsigned char c) { return c < 0x20 || c == 0x7f; })) return false;
  const auto u = base::decouper_url(url);
  return u && (u->schema == "http" || u->schema == "https") && u->a_autorite && !u->hote.empty();
}

bool ouvrir_urls(const std::vector<std::string>& urls, std::string_view canal,
                 std::string_view profil) {
  return ouvrir_urls(urls, canal, profil, CHEMINS_CHROME);
}

bool ouvrir_multi_profil(const std::vector<std::string>& urls, std::string_view canal,
                         const std::vector<std::string>& profils) {
  return ouvrir_multi_profil(urls, canal, profils, CHEMINS_CHROME);
}

namespace {

std::vector<std::string> pages_lancables(const std::vector<std::string>& urls) {
  std::vector<std::string> pages;
  std::ranges::copy_if(urls, std::back_inserter(pages), lancable);
  return pages;
}

// One profile's turn over `pages` (all launchable), `avancement` counting from where the
// previous turns left it.
bool ouvrir_pages(const std::vector<std::string>& pages, std::string_view canal,
                  std::string_view profil, std::span<const std::string> candidats,
                  Avancement& avancement, const SuiviOuverture& suivi) {
  auto signaler = [&] {
    if (suivi) suivi(avancement);
  };
  signaler();
  const auto chrome = trouver_navigateur(canal, candidats);
  if (!chrome) {
    for (const auto& page : pages) {
      if (!ouvrir_navigateur_defaut(page)) return false;
      ++avancement.onglet;
      signaler();
    }
    return true;
  }

  // One process per page, each argument kept whole: the user data folder holds spaces on Windows.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(PAUSE_ENTRE_URLS);
    std::vector<std::string> commande{*chrome};
    if (i == 0) commande.push_back("--new-window");
    ajouter_profil(commande, canal, profil);
    commande.push_back(pages[i]);
    if (!demarrer_processus(commande)) return false;
    ++avancement.onglet;
    signaler();
  }
  return true;
}

}  // namespace

std::vector<std::string> profils_retenus(const std::vector<std::string>& profils) {
  std::vector<std::string> retenus;
  for (const auto& profil : profils)
    if (!profil.empty() && retenus.size() < PROFILS_PAR_APPEL) retenus.push_back(profil);
  return retenus;
}

bool ouvrir_urls(const std::vector<std::string>& urls, std::string_view canal,
                 std::string_view profil, std::span<const std::string> candidats,
                 const SuiviOuverture& suivi) {
  const auto pages = pages_lancables(urls);
  if (pages.empty()) return false;
  Avancement avancement{1, 1, 0, pages.size()};
  return ouvrir_pages(pages, canal, profil, candidats, avancement, suivi);
}

bool ouvrir_multi_profil(const std::vector<std::string>& urls, std::string_view canal,
                         const std::vector<std::string>& profils,
                         std::span<const std::string> candidats, const SuiviOuverture& suivi) {
  const std::vector<std::string> retenus = profils_retenus(profils);
  if (retenus.empty()) return ouvrir_urls(urls, canal, "", candidats, suivi);
  const auto pages = pages_lancables(urls);
  if (pages.empty()) return false;

  // Every profile gets the whole list: each member of the household enters every contest.
  bool un_succes = false;
  Avancement avancement{0, retenus.size(), 0, pages.size() * retenus.size()};
  for (std::size_t i = 0; i < retenus.size(); ++i) {
    avancement.profil = i + 1;
    // A failing turn still counts its pages as passed, so that the count ends where it should.
    avancement.onglet = i * pages.size();
    if (ouvrir_pages(pages, canal, retenus[i], candidats, avancement, suivi)) un_succes = true;
    std::this_thread::sleep_for(PAUSE_APRES_PROFIL);
  }
  return un_succes;
}

}  // namespace ludavia::browser
