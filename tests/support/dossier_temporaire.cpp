#include "dossier_temporaire.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ludavia::test {

DossierTemporaire::DossierTemporaire() {
  std::string modele = (std::filesystem::temp_directory_path() / "ludavia-test-XXXXXX").string();
  if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
  chemin_ = modele;
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  std::filesystem::remove_all(chemin_, ec);
}

std::string lire(const std::filesystem::path& fichier) {
  std::ifstream f(fichier, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void ecrire(const std::filesystem::path& fichier, std::string_view contenu) {
  std::ofstream f(fichier, std::ios::binary | std::ios::trunc);
  f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

}  // namespace ludavia::test
