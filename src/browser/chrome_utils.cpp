#include "browser/chrome_utils.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "base/chemins_systeme.h"
#include "base/fichiers.h"
#include "base/lecture_json.h"
#include "base/unicode.h"

namespace ludavia::browser {

namespace fs = std::filesystem;

namespace {

// Chrome keeps its files in a different place on each system; everything else is the same.
enum class Systeme { windows, macos, autre };
#if defined(_WIN32)
constexpr Systeme SYSTEME = Systeme::windows;
#elif defined(__APPLE__)
constexpr Systeme SYSTEME = Systeme::macos;
#else
constexpr Systeme SYSTEME = Systeme::autre;
#endif

constexpr std::string_view VARIABLE_LOCALAPPDATA = "%LOCALAPPDATA%";

// Path texts are UTF-8 throughout the program, whatever the system's own path encoding.
fs::path chemin(std::string_view texte) {
  return fs::path(std::u8string(texte.begin(), texte.end()));
}

std::string texte(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

std::optional<std::string> localappdata() {
  const auto valeur = base::variable_env("LOCALAPPDATA");
  if (!valeur) return std::nullopt;
  return texte(*valeur);
}

// A relative path would be looked up in the working folder, which tells nothing about where
// Chrome is: such a path names nothing here.
bool existe(const fs::path& p) {
  std::error_code ec;
  return p.is_absolute() && fs::exists(p, ec);
}

void verifier_canal(std::string_view canal) {
  if (canal != "chrome")
    throw std::invalid_argument("canal de navigateur inconnu : " + std::string(canal));
}

std::array<std::string, 5> chemins_chrome() {
  std::string par_utilisateur =
      std::string(VARIABLE_LOCALAPPDATA) + R"(\Google\Chrome\Application\chrome.exe)";
  if constexpr (SYSTEME == Systeme::windows) {
    if (const auto valeur = localappdata())
      par_utilisateur.replace(0, VARIABLE_LOCALAPPDATA.size(), *valeur);
  }
  return {R"(C:\Program Files\Google\Chrome\Application\chrome.exe)",
          R"(C:\Program Files (x86)\Google\Chrome\Application\chrome.exe)", par_utilisateur,
          "/usr/bin/google-chrome", "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome"};
}

// What "Local State" tells about one profile folder.
struct Identite {
  std::string nom;
  std::string email;
};

// A text member of a profile's entry, empty when absent. Another shape is a failure.
std::string texte_ou_vide(const Document& info, const char* cle) {
  if (!info.is_object()) throw std::runtime_error("entrée de profil illisible");
  const auto it = info.find(cle);
  return it == info.end() ? std::string{} : it->get<std::string>();
}

// The account Chrome shows: the signed-in user, else the name of the Google account.
std::string compte(const Document& info) {
  if (info.is_object()) {
    const auto it = info.find("user_name");
    if (it != info.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      return it->get<std::string>();
  }
  return texte_ou_vide(info, "gaia_name");
}

// Chrome writes "Local State" as it pleases and may be writing it right now: any failure only
// stops the reading, and the profiles read so far keep their names.
std::map<std::string, Identite> lire_local_state(const fs::path& fichier) {
  std::map<std::string, Identite> identites;
  try {
    std::error_code ec;
    if (!fs::exists(fichier, ec)) return identites;
    const Document doc = base::lire_json(base::lire_fichier(fichier));
    const Document& cache = doc.at("profile").at("info_cache");
    if (!cache.is_object()) return identites;
    for (const auto& [dossier, info] : cache.items())
      identites[dossier] = {texte_ou_vide(info, "name"), compte(info)};
  } catch (const std::exception&) {
  }
  return identites;
}

// Folder names in character-code order; Windows ignores letter case in names, and so does its
// order.
void trier(std::vector<std::string>& noms) {
  if constexpr (SYSTEME == Systeme::windows) {
    std::ranges::sort(noms, [](const std::string& a, const std::string& b) {
      const auto ca = base::minuscules(a), cb = base::minuscules(b);
      return ca != cb ? ca < cb : a < b;
    });
  } else {
    std::ranges::sort(noms);
  }
}

// Chrome's own folders (Guest Profile, System Profile, caches) are not profiles of the user.
bool dossier_de_profil(std::string_view nom) {
  return nom == "Default" || nom.starts_with("Profile");
}

}  // namespace

const std::array<std::string, 5> CHEMINS_CHROME = chemins_chrome();

std::optional<std::string> trouver_navigateur(std::string_view canal) {
  return trouver_navigateur(canal, CHEMINS_CHROME);
}

std::optional<std::string> trouver_navigateur(std::string_view canal,
                                              std::span<const std::string> candidats) {
  verifier_canal(canal);
  // The first that exists wins: a system-wide installation before a per-user one.
  for (const auto& candidat : candidats)
    if (!candidat.empty() && existe(chemin(candidat))) return candidat;
  return std::nullopt;
}

std::string dossier_user_data_chrome(std::string_view canal) {
  verifier_canal(canal);
  if constexpr (SYSTEME == Systeme::windows) {
    return localappdata().value_or(std::string(VARIABLE_LOCALAPPDATA)) +
           R"(\Google\Chrome\User Data)";
  } else {
    const fs::path maison = base::dossier_maison();
    if (maison.empty()) return {};
    return texte(maison / (SYSTEME == Systeme::macos ? "Library/Application Support/Google/Chrome"
                                                     : ".config/google-chrome"));
  }
}

std::vector<Document> lister_profils(std::string_view canal) {
  const fs::path user_data = chemin(dossier_user_data_chrome(canal));
  if (!existe(user_data)) return {};
  const auto identites = lire_local_state(user_data / "Local State");

  // A profile exists exactly when its folder does; "Local State" only adds names.
  std::vector<std::string> noms;
  for (const auto& entree : fs::directory_iterator(user_data)) {
    std::error_code ec;
    auto nom = texte(entree.path().filename());
    if (dossier_de_profil(nom) && entree.is_directory(ec)) noms.push_back(std::move(nom));
  }
  trier(noms);

  std::vector<Document> profils;
  for (const auto& nom : noms) {
    const auto it = identites.find(nom);
    const Identite identite = it == identites.end() ? Identite{} : it->second;
    profils.push_back({{"dossier", nom}, {"nom", identite.nom}, {"email", identite.email}});
  }
  return profils;
}

}  // namespace ludavia::browser
