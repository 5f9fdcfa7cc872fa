/*
 * Tests the prize signature and the removal of duplicate contests. signature_lot is checked first
 * on fixed cases, then against signature_pas_a_pas, a step-by-step rebuild from the shared Unicode
 * helpers, on almost every code point, on malformed byte runs and on thousands of generated word
 * lists. dedupe_concours is checked on small JSON lists built with concours(). Each list is passed
 * both by copy and by move, and the test also checks that the records it keeps come out intact,
 * member order included.
 */
#include "analysis/doublons.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace ludavia::analysis {
namespace {

using Json = nlohmann::ordered_json;

// One fixed case: a prize text and the signature expected of it, whatever the title.
struct CasSignature {
  std::string lot;
  std::string signature;
};

// A worked case: "Vélo électrique PLIANT (valeur 1299€)" lowers and loses its accents, turns "(",
// "€" and the digits into spaces, drops the filler "valeur", and sorts the rest to "electrique
// pliant velo".
TEST(Doublons, Signature) {
  const std::vector<CasSignature> cas = {
      {"", ""},
      {"Un vélo électrique pliant d'une valeur de 1 299 €", "electrique pliant velo"},
      {"Vélo électrique PLIANT (valeur 1299€)", "electrique pliant velo"},
      {"Un séjour de rêve à Tahiti pour deux personnes avec vols inclus et hôtel 5 étoiles",
       "deux etoiles hotel inclus reve sejour"},
      // The cut comes after sorting: a word that sorts first pushes the last one out.
      {"Un séjour de rêve à Tahiti pour deux personnes avec vols inclus et hôtel 5 étoiles "
       "transferts compris",
       "compris deux etoiles hotel inclus reve"},
      {"1 000 €", ""},
      {"Lot de 3 PS5", ""},
      {"Gagnez des euros", ""},
      {"ÉTÉ", ""},
      {"Week-end à Paris", "paris week"},
      {"iPhone15 Pro", "iphone"},
      {"Œuvre d'art", "uvre"},
      // Letters without a decomposition separate words like punctuation does.
      {"Straße", "stra"},
      {"Bœuf", ""},
      {"smørrebrød", "rrebr"},
      {"ÇA CHAUFFE", "chauffe"},
      // Decomposed and precomposed accents give one signature.
      {"Se\u0301jour", "sejour"},
      {"Séjour", "sejour"},
      {"İstanbul", "istanbul"},
      {"Ｖｅｌｏ", ""},
      {"velo\u00A0pliant\u2019electrique_velo", "electrique pliant velo"},
      {"Voyage voyage VOYAGE", "voyage"},
      // Every filler word, and words of three letters, are left out.
      {"and des dun les lot sur the une avec chez dans dune lots plus pour euros gagner gagnez "
       "offert valeur compose environ offerts composee composes personne personnes",
       ""},
      {"Lots COMPOSÉS pour personne", ""},
      {"abc abcd", "abcd"},
      {"zeta yota xeno wolf vent tapis sable", "sable tapis vent wolf xeno yota"},
      {"\xff\xfe velo", "velo"},
  };
  for (const auto& [lot, signature] : cas) {
    SCOPED_TRACE(lot);
    EXPECT_EQ(signature_lot("Titre", lot), signature);
    // The same text under two titles must give the same signature, so the title plays no part in
    // it.
    EXPECT_EQ(signature_lot("Autre titre", lot), signature) << "the title is ignored";
  }
}

// The JSON overload: a missing or non-string prize (null, 12) gives the empty signature, whatever
// the title holds.
TEST(Doublons, SignatureDesChampsJson) {
  EXPECT_EQ(signature_lot(Json("Titre"), Json("Un vélo pliant")), "pliant velo");
  EXPECT_EQ(signature_lot(Json(), Json()), "");
  EXPECT_EQ(signature_lot(Json("Un vélo"), Json(12)), "");
}

// The steps of a signature run one after the other on the whole text with the shared Unicode
// helpers: what signature_lot must give, however it gets there.
std::string signature_pas_a_pas(std::string_view lot) {
  // Lower case comes before decomposition and mark removal, so capitals with accents end as plain
  // a to z letters.
  std::string texte = base::sans_marques(base::nfd(base::minuscules(lot)));
  // Every byte outside a to z becomes a space, including each byte of a multibyte UTF-8 character
  // left after the steps above, so such characters split words.
  for (char& c : texte)
    if (c < 'a' || c > 'z') c = ' ';
  std::vector<std::string> mots;
  std::size_t debut = 0;
  while ((debut = texte.find_first_not_of(' ', debut)) != std::string::npos) {
    const std::size_t fin = std::min(texte.find(' ', debut), texte.size());
    std::string mot = texte.substr(debut, fin - debut);
    // Words of fewer than four letters and the filler words of MOTS_VIDES are dropped before
    // sorting.
    if (mot.size() >= 4 && std::find(MOTS_VIDES.begin(), MOTS_VIDES.end(), mot) == MOTS_VIDES.end())
      mots.push_back(mot);
    debut = fin;
  }
  std::sort(mots.begin(), mots.end());
  // Duplicates are removed after sorting and before the cut to six, so "Voyage voyage VOYAGE"
  // keeps one "voyage".
  mots.erase(std::unique(mots.begin(), mots.end()), mots.end());
  mots.resize(std::min<std::size_t>(mots.size(), 6));
  std::string signature;
  for (const auto& mot : mots) signature += (signature.empty() ? "" : " ") + mot;
  return signature;
}

TEST(Doublons, ChaqueCaractereCommeLesEtapes) {
  // Every code point up to 0x1FFFF is tried, then every seventh one, so the loop stays short while
  // still reaching the top of the range.
  for (UChar32 c = 0x80; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 7)) {
    // Surrogate code points are not characters on their own and are skipped.
    if (U_IS_SURROGATE(c)) continue;
    // The character sits between "Wxyz" and "abcd": if it reduces to a to z letters it joins them
    // into one word, otherwise it leaves "wxyz" and "abcd" as separate words.
    std::string texte = "Wxyz";
    icu::UnicodeString(c).toUTF8String(texte);
    texte += "abcd pqrs";
    ASSERT_EQ(signature_lot("", texte), signature_pas_a_pas(texte)) << std::hex << c;
  }
}

// Each text also checks that malformed UTF-8 and embedded NUL bytes give the same words as the
// step-by-step version, with no byte swallowed or added.
TEST(Doublons, SuitesCommeLesEtapes) {
  const std::vector<std::string> textes = {
      // Marks of several classes, in and out of canonical order, between letters.
      "cafe\u0301\u0323\u0327creme", "cafe\u0323\u0301creme", "cafe\u0903\u0301creme",
      "cafe\u0301\u0903creme", "\u1100\u1161\u11A8 abcd",
      // Final and medial sigma, dotted capital I, ligatures.
      "ΣΟΦΟΣ abcd", "abcdΣ efgh", "İSTANBUL İİİİ", "ǄEMAL ǅemal ǆemal", "ﬁnale œuvre",
      // Byte sequences that are not UTF-8: overlong forms, surrogates, truncations, stray bytes.
      "\xC1\x81"
      "bcd efgh",
      "\xE0\x80\x81"
      "bcd",
      "\xED\xA0\x80"
      "abcd",
      "\xE2\x82"
      "abcd",
      "\xC3\xC3\xA9tude",
      "\x80\xBF"
      "abcd"
      "\xF4\x90\x80\x80"
      "efgh",
      "abcd\xF0\x9F\x98", "\xFE\xFFvelo\xC3", "e\xCC\x81tude", std::string("ab\0cd efgh", 10)};
  for (const auto& texte : textes) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(signature_lot("", texte), signature_pas_a_pas(texte));
  }
}

// Many words, in every order, repeated, with filler words and short ones among them: the six
// kept are those of the steps above, however the words arrive.
TEST(Doublons, SixPlusPetitsCommeLesEtapes) {
  const std::vector<std::string> vocabulaire = {
      "abcd", "abce", "abcde", "zzzz", "mmmm", "voyage", "VOYAGE", "séjour", "sejour", "pour",
      "lots", "abc",  "a",     "yyyy", "bbbb", "cccc",   "dddd",   "eeee",   "ffff",   "gggg"};
  // A fixed start and the same multiply-add step each draw make the 5000 texts identical on every
  // run.
  std::uint64_t etat = 76;
  for (int n = 0; n < 5000; ++n) {
    std::string texte;
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    // Between 0 and 15 words, so the empty text is among the cases.
    const int longueur = static_cast<int>((etat >> 33) % 16);
    for (int k = 0; k < longueur; ++k) {
      etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
      texte += vocabulaire[(etat >> 33) % vocabulaire.size()];
      // One separator in three is ", ", so punctuation between words is exercised as well as plain
      // spaces.
      texte += (etat >> 40) % 3 == 0 ? ", " : " ";
    }
    ASSERT_EQ(signature_lot("", texte), signature_pas_a_pas(texte)) << texte;
  }
}

// A null pointer leaves the field out entirely; an empty string stores it as "", which
// dedupe_concours must treat differently from absence.
Json concours(const char* lot, const char* participation_url, const char* url_finale) {
  Json c = Json::object();
  if (lot) c["lot"] = lot;
  if (participation_url) c["participation_url"] = participation_url;
  if (url_finale) c["url_finale"] = url_finale;
  return c;
}

struct CasDedupe {
  const char* nom;
  Json liste;
  // The order of these positions is the expected output order: {3, 1} means entry 3 took the slot
  // of the first entry with its signature.
  std::vector<std::size_t> gardes;  // positions in `liste`
};

TEST(Doublons, Dedupe) {
  const char* velo = "Un vélo électrique pliant";
  const char* velo_bis = "VELO pliant électrique (1 299 €)";
  const char* sejour = "Séjour à Rome";
  // Worked case "le premier avec url_finale": entries 0, 2, 3 and 4 share a signature. Entry 2's
  // empty url_finale does not count, entry 3 is the first with one and replaces entry 0 in its
  // slot, and entry 4 is dropped, giving {3, 1}.
  const std::vector<CasDedupe> cas = {
      {"liste vide", Json::array(), {}},
      {"pas une liste", Json::object({{"lot", "velo"}}), {}},
      {"sans doublon", {concours(velo, "a", nullptr), concours(sejour, "b", nullptr)}, {0, 1}},
      {"le premier gardé sans url_finale",
       {concours(velo, "a", nullptr), concours(velo_bis, "b", nullptr)},
       {0}},
      {"le premier avec url_finale, à la place du premier",
       {concours(velo, "a", nullptr), concours(sejour, "s", nullptr), concours(velo_bis, "b", ""),
        concours(velo, "c", "https://orga.fr/1"), concours(velo, "d", "https://orga.fr/2")},
       {3, 1}},
      {"un premier avec url_finale reste",
       {concours(velo, "a", "https://orga.fr/1"), concours(velo_bis, "b", nullptr),
        concours(velo, "c", "https://orga.fr/2")},
       {0}},
      {"url_finale nulle comme absente",
       {Json{{"lot", velo}, {"url_finale", nullptr}}, concours(velo_bis, "b", "https://o.fr")},
       {1}},
      {"sans signature : l'URL de participation",
       {concours("1 000 €", "https://a.fr/x", nullptr), concours("ÉTÉ", "https://a.fr/y", nullptr),
        concours("Lot de 3 PS5", "https://a.fr/x", "https://orga.fr")},
       {2, 1}},
      {"ni signature ni URL : toujours gardés",
       {concours("1 000 €", nullptr, nullptr), concours("1 000 €", "", nullptr),
        concours(nullptr, nullptr, "https://orga.fr"), Json(), Json("texte")},
       {0, 1, 2, 3, 4}},
      // One key space: a participation_url that happens to read like a signature joins it.
      {"signatures et URL comparées ensemble",
       {concours("pliant velo", "x", nullptr), concours("", "pliant velo", "https://o.fr")},
       {1}},
      // The signature wins over the URL: equal URLs with different prizes stay apart.
      {"même URL, lots différents",
       {concours(velo, "https://a.fr/x", nullptr), concours(sejour, "https://a.fr/x", nullptr)},
       {0, 1}},
  };
  for (const auto& [nom, liste, gardes] : cas) {
    SCOPED_TRACE(nom);
    Json attendu = Json::array();
    for (const std::size_t i : gardes) attendu.push_back(liste[i]);
    // The copy is taken before the call so the test can check that the const overload leaves the
    // input as it was.
    const Json copie = liste;
    EXPECT_EQ(dedupe_concours(liste), attendu);
    EXPECT_EQ(liste, copie) << "the input is left unchanged";
    // The moving call must give the same result as the copying one.
    Json a_vider = liste;
    EXPECT_EQ(dedupe_concours(std::move(a_vider)), attendu);
  }
}

// The kept record must be the one with a url_finale, unchanged down to its nested members.
TEST(Doublons, EnregistrementsIntacts) {
  const Json liste = Json::parse(R"([
    {"id": 7, "titre": "Vélo", "lot": "Un vélo pliant", "reponses": ["a", 1, null],
     "participation_url": "https://a.fr/1", "url_finale": null, "date_fin": "31/12/2030"},
    {"id": 8, "lot": "Un VÉLO pliant", "participation_url": "https://b.fr/2",
     "url_finale": "https://orga.fr", "zz": {"b": 1, "a": 2}}
  ])");
  const Json resultat = dedupe_concours(liste);
  ASSERT_EQ(resultat.size(), 1u);
  // Comparing dumps of ordered_json checks member order too, which == on the values would not.
  EXPECT_EQ(resultat[0].dump(), liste[1].dump()) << "same members in the same order";
}

}  // namespace
}  // namespace ludavia::analysis
