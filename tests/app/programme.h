#pragma once

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "dossier_temporaire.h"
#include "processus_lance.h"

// The packaged program started for a test: its data under a temporary LOCALAPPDATA, a fake
// default browser first in PATH that records the addresses it is asked to open.
namespace ludavia::test {

inline constexpr std::uint16_t PORT_PROGRAMME = 8765;

struct Programme {
  DossierTemporaire tmp;
  std::filesystem::path donnees = tmp / "local" / "Ludavia";
  std::filesystem::path trace_navigateur = tmp / "navigateur.txt";
  std::filesystem::path erreurs = tmp / "stderr.txt";
  std::filesystem::path sortie = tmp / "stdout.txt";

  // `exe`: the program to run; `affichage`: the X display, none for no window.
  // `autres`: further environment variables, over the ones above.
  std::unique_ptr<Processus> lancer(
      const std::filesystem::path& exe, std::optional<std::string> affichage = std::nullopt,
      const std::map<std::string, std::optional<std::string>>& autres = {}) {
    std::filesystem::create_directories(tmp / "local");
    const char* path = std::getenv("PATH");
    std::map<std::string, std::optional<std::string>> env{
        {"LOCALAPPDATA", (tmp / "local").string()},
        {"APPDATA", std::nullopt},
        {"HOME", tmp.chemin().string()},
        {"DISPLAY", affichage},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"PATH", std::string(FAUX_NAVIGATEUR) + ":" + (path ? path : "/usr/bin:/bin")},
        {"LUDAVIA_TRACE_NAVIGATEUR", trace_navigateur.string()},
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    for (const auto& [nom, valeur] : autres) env[nom] = valeur;
    return std::make_unique<Processus>(exe, env, erreurs, std::vector<std::string>{}, sortie);
  }
};

}  // namespace ludavia::test
