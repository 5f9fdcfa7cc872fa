#include "analysis/prix_standard.h"

#include <cstdint>

#include "analysis/index_des_mots.h"
#include "base/unicode.h"

namespace ludavia::analysis {

using base::ajouter_minuscules;

namespace {

const std::vector<LignePrix>& prix_standard() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const table = new std::vector<LignePrix>{
      {{"billet d'avion", "billets d'avion"}, 800},
      {{"voiture", "moto", "scooter", "quad"}, 12000},
      {{"croisière", "croisiere"}, 2000},
      {{"vélo électrique", "velo electrique", "vélo elec", "vae"}, 1500},
      {{"voyage", "séjour", "sejour", "vacances"}, 1500},
      {{"macbook", "ordinateur portable", "pc portable", "laptop"}, 1000},
      {{"smartphone", "smartphones", "iphone", "motorola", "galaxy", "pixel"}, 800},
      {{"téléviseur", "televiseur", "oled", "qled"}, 700},
      {{"jeu vidéo", "jeux vidéo", "jeu video", "jeux video", "manette", "goodies"}, 60},
      {{"console", "playstation", "xbox", "nintendo", "switch", "manettes"}, 450},
      {{"vélo", "velo", "trottinette"}, 500},
      {{"weekend", "week-end", "week end"}, 500},
      {{"barbecue", "braséro", "brasero", "plancha"}, 450},
      {{"perceuse", "visseuse", "servante", "facom", "dewalt", "outillage"}, 400},
      {{"électroménager", "electromenager", "aspirateur"}, 350},
      {{"hôtel", "hotel", "spa", "gîte", "gite", "chalet"}, 300},
      {{"meuble", "canapé", "canape", "matelas"}, 300},
      {{"casque", "écouteurs", "ecouteurs", "airpods", "enceinte", "hifi", "platine", "sono"}, 250},
      {{"montre", "bijou", "bracelet", "parure"}, 250},
      {{"parfum", "coffret", "cosmétique", "cosmetique", "maquillage"}, 90},
      {{"panier", "gourmand", "champagne", "chocolat", "apéro", "apero"}, 100},
      {{"jouet", "lego", "playmobil", "peluche"}, 80},
      {{"bon d'achat", "carte cadeau", "chèque cadeau"}, 100},
      {{"musée", "musee", "entrée", "entrées", "entree", "entrees", "billet", "billets", "place",
        "places", "parc", "festival", "concert", "cinéma", "cinema", "spectacle", "exposition",
        "zoo"},
       60},
      {{"livre", "roman", "vinyle", "coffret dvd"}, 40},
  };
  return *table;
}

// The rows' keywords, looked for in one pass over the text: the same answer as trying each row in
// turn. Building it checks every keyword of the table.
const IndexDesMots& index_des_prix() {
  // Never destroyed, like the table.
  static const auto* const index = [] {
    std::vector<std::vector<std::string>> lignes;
    for (const auto& ligne : prix_standard()) lignes.push_back(ligne.mots);
    return new IndexDesMots(lignes);
  }();
  return *index;
}

}  // namespace

const std::vector<LignePrix>& PRIX_STANDARD = prix_standard();
// Built at start with the table rather than by the first request; a keyword the index refuses
// stops the program there, its message naming the keyword.
[[maybe_unused]] static const IndexDesMots& INDEX_DES_PRIX = index_des_prix();

std::int64_t estimer_valeur(std::string_view texte) {
  if (texte.size() > static_cast<std::size_t>(INT32_MAX)) return ESTIMATION_PAR_DEFAUT;
  std::string bas;
  bas.reserve(texte.size() + 16);
  ajouter_minuscules(texte, bas);
  const std::size_t ligne = index_des_prix().premiere_ligne(bas);
  const auto& lignes = prix_standard();
  return ligne < lignes.size() ? lignes[ligne].prix : ESTIMATION_PAR_DEFAUT;
}

}  // namespace ludavia::analysis
