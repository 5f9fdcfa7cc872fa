#include "browser/chrome_orchestrator.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "analysis/url.h"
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
  const std::string user_data = _dossier_user_data_chrome(canal);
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
  const auto u = analysis::decouper_url(url);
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

bool ouvrir_urls(const std::vector<std::string>& urls, std::string_view canal,
                 std::string_view profil, std::span<const std::string> candidats) {
  std::vector<std::string> pages;
  std::ranges::copy_if(urls, std::back_inserter(pages), lancable);
  if (pages.empty()) return false;

  const auto chrome = trouver_navigateur(canal, candidats);
  if (!chrome) {
    for (const auto& page : pages)
      if (!ouvrir_navigateur_defaut(page)) return false;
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
  }
  return true;
}

bool ouvrir_multi_profil(const std::vector<std::string>& urls, std::string_view canal,
                         const std::vector<std::string>& profils,
                         std::span<const std::string> candidats) {
  std::vector<std::string> retenus;
  for (const auto& profil : profils)
    if (!profil.empty() && retenus.size() < PROFILS_PAR_APPEL) retenus.push_back(profil);
  if (retenus.empty()) return ouvrir_urls(urls, canal, "", candidats);

  // Every profile gets the whole list: each member of the household enters every contest.
  bool un_succes = false;
  for (const auto& profil : retenus) {
    if (ouvrir_urls(urls, canal, profil, candidats)) un_succes = true;
    std::this_thread::sleep_for(PAUSE_APRES_PROFIL);
  }
  return un_succes;
}

}  // namespace ludavia::browser
