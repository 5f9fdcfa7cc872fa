#include "analysis/themes.h"

#include <array>
#include <utility>
#include <vector>

#include "analysis/unicode.h"

namespace ludavia::analysis {

namespace {

// In list order, normalised (lower case, no accents); "pc " and "tv " need a following space.
constexpr std::array<std::string_view, 43> MOTS_LOTS_INTERESSANTS{"livre a domicile",
                                                                  "livraison",
                                                                  "a domicile",
                                                                  "voyage",
                                                                  "sejour",
                                                                  "week end",
                                                                  "weekend",
                                                                  "croisiere",
                                                                  "vacances",
                                                                  "smartphone",
                                                                  "telephone",
                                                                  "iphone",
                                                                  "tablette",
                                                                  "ordinateur",
                                                                  "pc ",
                                                                  "television",
                                                                  "tv ",
                                                                  "console",
                                                                  "playstation",
                                                                  "xbox",
                                                                  "nintendo",
                                                                  "montre connectee",
                                                                  "casque",
                                                                  "ecouteurs",
                                                                  "airpods",
                                                                  "enceinte",
                                                                  "appareil photo",
                                                                  "velo",
                                                                  "trottinette",
                                                                  "poussette",
                                                                  "bon d'achat",
                                                                  "bons d'achat",
                                                                  "cheque cadeau",
                                                                  "carte cadeau",
                                                                  "cheques",
                                                                  "electromenager",
                                                                  "aspirateur",
                                                                  "robot",
                                                                  "machine",
                                                                  "barbecue",
                                                                  "salon de jardin",
                                                                  "mobilier",
                                                                  "meuble"};

struct Theme {
  std::string_view slug;
  std::vector<std::string_view> mots;
};

// Tested in this order: "argent" before "loisirs".
const std::array<Theme, 6>& themes() {
  static const std::array<Theme, 6> THEMES{{
      {"high-tech",
       {"tv",
        "télé",
        "smartphone",
        "iphone",
        "console",
        "playstation",
        "xbox",
        "nintendo",
        "casque",
        "ordinateur",
        "pc ",
        "tablette",
        "drone",
        "écouteur",
        "enceinte",
        "aspirateur",
        "montre connect",
        "airpods",
        "contrôleur",
        "controleur",
        "platine",
        "dj ",
        "table de mixage",
        "mixage",
        "sono"}},
      {"voyage",
       {"voyage", "séjour", "week", "vol ", "avion", "billet", "hôtel", "croisière", "thalasso",
        "nuit", "escapade", "parc"}},
      {"maison",
       {"barbecue", "braséro", "meuble", "déco", "cuisine", "ustensile", "électroménager", "jardin",
        "matelas", "salon", "poulailler"}},
      {"mode",
       {"parfum", "soin", "cosmétique", "beauté", "maquillage", "bijou", "montre", "sac",
        "vêtement", "lingerie", "chaussure", "lunettes"}},
      {"argent",
       {"bon d'achat", "bons d'achat", "carte cadeau", "chèque", "cagnotte", "euros", "€ à",
        "cash"}},
      {"loisirs",
       {"livre", "roman", "bd", "place", "cinéma", "concert", "festival", "jeu vidéo",
        "jeu de société", "spectacle", "abonnement"}},
  }};
  return THEMES;
}

}  // namespace

std::string _lot_a_enjeu(std::string_view lot) {
  const std::string texte = _normalise_simple(lot);
  for (std::string_view mot : MOTS_LOTS_INTERESSANTS) {
    if (texte.find(mot) == std::string::npos) continue;
    while (mot.starts_with(' ')) mot.remove_prefix(1);
    while (mot.ends_with(' ')) mot.remove_suffix(1);
    return std::string(mot);
  }
  return {};
}

std::string _categorie_theme(std::string_view titre, std::string_view lot) {
  std::string texte(titre);
  texte += ' ';
  texte += lot;
  texte = minuscules(texte);
  for (const Theme& theme : themes())
    for (std::string_view mot : theme.mots)
      if (texte.find(mot) != std::string::npos) return std::string(theme.slug);
  return {};
}

}  // namespace ludavia::analysis
