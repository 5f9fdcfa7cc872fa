// Run at build time: prints, as a JSON object, the lists of the program's own tables that the
// pages show (the regions of the place rule, the social networks), so that the pages are built
// from the very names the rules compare.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis/reseaux.h"
#include "analysis/table_lieux.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  namespace an = ludavia::analysis;
  auto metropole = nlohmann::ordered_json::array();
  auto outre_mer = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i + 1 < an::VILLES_PAR_REGION.size(); ++i) {
    const std::string nom(an::VILLES_PAR_REGION[i].region);
    (i < an::NB_REGIONS_METROPOLE ? metropole : outre_mer).push_back(nom);
  }
  auto reseaux = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < an::RESEAUX.size(); ++i)
    reseaux.push_back({{"cle", an::RESEAUX[i]}, {"nom", an::NOMS_RESEAUX[i]}});
  reseaux.push_back({{"cle", an::AUTRE}, {"nom", an::NOMS_RESEAUX.back()}});
  const nlohmann::ordered_json tables = {{"regions", metropole},
                                         {"outre_mer", outre_mer},
                                         {"etranger", an::VILLES_PAR_REGION.back().region},
                                         {"reseaux", reseaux}};
  // Safe inside a <script>: no "</" can close it.
  std::string texte = tables.dump();
  for (std::size_t p = 0; (p = texte.find("</", p)) != std::string::npos; p += 3)
    texte.replace(p, 2, "<\\/");
  std::ofstream sortie(argv[1], std::ios::binary);
  sortie << texte;
  return sortie.good() ? 0 : 1;
}
