#include "analysis/lieux.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/recherche_mots.h"
#include "base/champs.h"
#include "base/unicode.h"

namespace ludavia::analysis {

using base::ajouter_normalise_simple;
using base::normalise_simple;
using base::texte_de;

namespace {

// The presence phrases, then the normalised places, each looked for in one pass over the
// normalised text. Most texts hold no phrase: all phrases are long, so that first pass reads
// only every few positions, and the places are looked for only after it has found one.
class LieuxEtIndices {
 public:
  LieuxEtIndices() {
    std::vector<std::pair<std::string, std::uint16_t>> indices, lieux;
    for (const auto indice : INDICES_SUR_PLACE) indices.emplace_back(indice, 0);
    for (const auto& region : VILLES_PAR_REGION)
      for (const auto lieu : region.lieux) {
        lieux.emplace_back(normalise_simple(lieu), static_cast<std::uint16_t>(lieux_.size()));
        lieux_.push_back({lieu, region.region});
      }
    indices_ = std::make_unique<RechercheDeMots>(indices);
    lieux_recherche_ = std::make_unique<RechercheDeMots>(lieux);
  }

  std::optional<LieuDetecte> dans(std::string_view normalise) const {
    // A place alone is no reason to decline: only a prize that needs presence is tied to it.
    bool indice = false;
    indices_->chercher(normalise, [&](std::uint16_t) {
      indice = true;
      return false;
    });
    if (!indice) return std::nullopt;
    std::size_t meilleur = lieux_.size();
    lieux_recherche_->chercher(normalise, [&](std::uint16_t rang) {
      meilleur = std::min<std::size_t>(meilleur, rang);
      return meilleur > 0;
    });
    if (meilleur == lieux_.size()) return std::nullopt;
    return lieux_[meilleur];
  }

 private:
  std::vector<LieuDetecte> lieux_;  // in table order
  std::unique_ptr<RechercheDeMots> indices_, lieux_recherche_;
};

const LieuxEtIndices& lieux_et_indices() {
  // Never destroyed: detached request threads may still use it while the process exits.
  static const auto* const l = new LieuxEtIndices;
  return *l;
}

// Built at start rather than by the first request.
[[maybe_unused]] const LieuxEtIndices& LIEUX_ET_INDICES = lieux_et_indices();

// A run of letters: its first one in title case, the rest in lower case, with the full mappings
// and no locale. Taking the run whole keeps context-dependent forms such as the final sigma right.
icu::UnicodeString titre_mot(icu::UnicodeString mot) {
  return mot.toTitle(nullptr, icu::Locale::getRoot(),
                     U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
}

}  // namespace

std::optional<LieuDetecte> lieu_detecte(std::string_view texte) {
  std::string normalise;
  normalise.reserve(texte.size() + 16);
  ajouter_normalise_simple(texte, normalise);
  return lieux_et_indices().dans(normalise);
}

std::optional<LieuDetecte> lieu_des_textes(std::initializer_list<std::string_view> textes) {
  std::size_t taille = 16;
  for (const auto texte : textes) taille += texte.size() + 1;
  std::string normalise;
  normalise.reserve(taille);
  // Normalising each text apart gives the normalised whole: NFKD leaves the ASCII space alone
  // and never moves a character across it.
  for (const auto texte : textes) {
    if (&texte != textes.begin()) normalise += ' ';
    ajouter_normalise_simple(texte, normalise);
  }
  return lieux_et_indices().dans(normalise);
}

std::optional<LieuDetecte> lieu_du_concours(const Document& concours) {
  return lieu_des_textes({texte_de(concours, "titre"), texte_de(concours, "lot"),
                          texte_de(concours, "conditions"), texte_de(concours, "principe")});
}

std::string titre_lieu(std::string_view lieu) {
  const auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(lieu.data(), static_cast<int32_t>(lieu.size())));
  icu::UnicodeString sortie;
  for (int32_t i = 0; i < u.length();) {
    int32_t fin = i;
    while (fin < u.length() && u_isalpha(u.char32At(fin))) fin = u.moveIndex32(fin, 1);
    if (fin == i) {
      sortie.append(u.char32At(i));
      i = u.moveIndex32(i, 1);
      continue;
    }
    sortie.append(titre_mot(icu::UnicodeString(u, i, fin - i)));
    i = fin;
  }
  std::string resultat;
  sortie.toUTF8String(resultat);
  return resultat;
}

std::string lieu_avec_region(std::string_view lieu, std::string_view region) {
  std::string affiche = titre_lieu(lieu);
  affiche.append(" (").append(region).append(")");
  return affiche;
}

}  // namespace ludavia::analysis
