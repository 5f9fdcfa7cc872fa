#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines of keywords looked for as whole words in one pass over a text.
namespace ludavia::analysis {

// A word character is a to z, 0 to 9 or U+00E0..U+00FF (à to ÿ, with ÷). A keyword occurs as a
// whole word where the characters on both sides of it are not word characters; the text's edges
// are boundaries too. Upper-case letters, hyphens, apostrophes and œ are boundaries, and no case
// folding is done: texts are lower-cased before they are searched.
//
// Every keyword begins and ends with a word character. So a whole-word occurrence can only start
// where a run of word characters starts, and that run is then the keyword's first word: one
// look-up per word of the text finds every candidate, instead of a search of the text per
// keyword. A keyword that ends with another character would need a second separator after it,
// which no keyword means.
class IndexDesMots {
 public:
  // Throws std::invalid_argument, with a French message that names it, for a keyword that does
  // not begin and end with a word character (an empty one included).
  explicit IndexDesMots(const std::vector<std::vector<std::string>>& lignes);
  IndexDesMots(const IndexDesMots&) = delete;
  IndexDesMots& operator=(const IndexDesMots&) = delete;

  // The first line with a keyword in the lower-cased text, or the number of lines when there is
  // none.
  std::size_t premiere_ligne(std::string_view texte) const;

 private:
  struct Candidat {
    std::string_view premier_mot;
    std::string_view mot;
    std::size_t ligne;
  };

  std::size_t lignes_;
  std::vector<std::string> mots_;      // the keywords, which the candidates point into
  std::vector<std::uint32_t> debuts_;  // per key of a first word, offsets into candidats_
  std::vector<Candidat> candidats_;
};

}  // namespace ludavia::analysis
