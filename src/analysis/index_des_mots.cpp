#include "analysis/index_des_mots.h"

#include <stdexcept>

namespace ludavia::analysis {

namespace {

constexpr std::size_t CLES = 512;

bool ascii_mot(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// In UTF-8, U+00E0..U+00FF are exactly the two-byte sequences C3 A0 .. C3 BF.
bool suite_latine(unsigned char c) { return c >= 0xA0 && c <= 0xBF; }

// Whether a word character ends just before `fin`.
bool mot_avant(std::string_view texte, std::size_t fin) {
  if (fin == 0) return false;
  const auto c = static_cast<unsigned char>(texte[fin - 1]);
  if (c < 0x80) return ascii_mot(c);
  return suite_latine(c) && fin >= 2 && static_cast<unsigned char>(texte[fin - 2]) == 0xC3;
}

// Whether a word character starts at `debut`.
bool mot_apres(std::string_view texte, std::size_t debut) {
  if (debut >= texte.size()) return false;
  const auto c = static_cast<unsigned char>(texte[debut]);
  if (c < 0x80) return ascii_mot(c);
  return c == 0xC3 && debut + 1 < texte.size() &&
         suite_latine(static_cast<unsigned char>(texte[debut + 1]));
}

// Length in bytes of the word character at `i`, 0 when there is none.
std::size_t mot_en(std::string_view texte, std::size_t i) {
  const auto c = static_cast<unsigned char>(texte[i]);
  if (c < 0x80) return ascii_mot(c) ? 1 : 0;
  return mot_apres(texte, i) ? 2 : 0;
}

// The run of word characters that starts at `debut`.
std::string_view mot_depuis(std::string_view texte, std::size_t debut) {
  std::size_t fin = debut;
  while (fin < texte.size() && mot_en(texte, fin) > 0) fin += mot_en(texte, fin);
  return texte.substr(debut, fin - debut);
}

// A key from a word's length and its first, second and last bytes: cheap, and enough to tell the
// keywords' first words apart from most words of a text. The word is not empty.
std::size_t cle(std::string_view mot) {
  const auto octet = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(mot[i]));
  };
  const std::uint32_t m = octet(0) * 0x9E3779B1u ^ (mot.size() > 1 ? octet(1) : 0) * 0x85EBCA77u ^
                          octet(mot.size() - 1) * 0xC2B2AE3Du ^
                          static_cast<std::uint32_t>(mot.size()) * 0x27D4EB2Fu;
  return (m ^ (m >> 15)) % CLES;
}

// What the index takes for granted of every keyword, checked when it is built: a keyword that
// starts otherwise would have an empty first word, never found and read outside by cle; one that
// ends otherwise would need a second separator after it.
void verifier(const std::string& mot) {
  if (mot_apres(mot, 0) && mot_avant(mot, mot.size())) return;
  throw std::invalid_argument("Mot-clé « " + mot +
                              " » refusé : il doit commencer et finir par une lettre de a à z, "
                              "un chiffre ou un caractère de U+00E0 à U+00FF (à, é, ç…).");
}

}  // namespace

IndexDesMots::IndexDesMots(const std::vector<std::vector<std::string>>& lignes)
    : lignes_(lignes.size()) {
  // Every keyword stored before any view into them is taken.
  for (const auto& ligne : lignes)
    for (const std::string& mot : ligne) {
      verifier(mot);
      mots_.push_back(mot);
    }
  std::vector<std::vector<Candidat>> par_cle(CLES);
  std::size_t rang = 0;
  for (std::size_t ligne = 0; ligne < lignes.size(); ++ligne)
    for (std::size_t i = 0; i < lignes[ligne].size(); ++i) {
      const std::string_view mot = mots_[rang++];
      const std::string_view premier = mot_depuis(mot, 0);
      par_cle[cle(premier)].push_back({premier, mot, ligne});
    }
  for (auto& groupe : par_cle) {
    debuts_.push_back(static_cast<std::uint32_t>(candidats_.size()));
    candidats_.insert(candidats_.end(), groupe.begin(), groupe.end());
  }
  debuts_.push_back(static_cast<std::uint32_t>(candidats_.size()));
}

std::size_t IndexDesMots::premiere_ligne(std::string_view texte) const {
  std::size_t meilleure = lignes_;
  for (std::size_t debut = 0; debut < texte.size() && meilleure > 0;) {
    if (mot_en(texte, debut) == 0) {
      ++debut;
      continue;
    }
    const std::string_view premier = mot_depuis(texte, debut);
    const auto k = cle(premier);
    for (auto c = debuts_[k]; c < debuts_[k + 1]; ++c) {
      const Candidat& candidat = candidats_[c];
      if (candidat.ligne < meilleure && candidat.premier_mot == premier &&
          texte.substr(debut).starts_with(candidat.mot) &&
          !mot_apres(texte, debut + candidat.mot.size()))
        meilleure = candidat.ligne;
    }
    debut += premier.size();
  }
  return meilleure;
}

}  // namespace ludavia::analysis
