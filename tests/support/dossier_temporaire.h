#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ludavia::test {

// A fresh folder, removed with everything in it when the object goes.
class DossierTemporaire {
 public:
  DossierTemporaire();
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(std::string_view nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

std::string lire(const std::filesystem::path& fichier);
void ecrire(const std::filesystem::path& fichier, std::string_view contenu);

}  // namespace ludavia::test
