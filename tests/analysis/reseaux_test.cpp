#include "analysis/reseaux.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf.h>

#include <optional>
#include <string>
#include <vector>

namespace ludavia::analysis {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> reseau(std::string_view titre, std::string_view principe,
                                  std::string_view conditions, std::string_view url) {
  const auto r = reseau_social(titre, principe, conditions, url);
  return r ? std::optional<std::string>(std::string(*r)) : std::nullopt;
}

struct CasUrl {
  std::string url;
  std::optional<std::string> attendu;
};

TEST(ReseauSocial, DomaineDeLUrlFinale) {
  const std::vector<CasUrl> cas = {
      {"https://www.facebook.com/marque/posts/1", "facebook"},
      {"https://fb.com/x", "facebook"},
      {"https://fb.me/x", "facebook"},
      {"https://m.facebook.com/x", "facebook"},
      {"https://WWW.FaceBook.COM/x", "facebook"},
      {"https://www.instagram.com/p/1", "instagram"},
      {"https://instagr.am/p/1", "instagram"},
      {"https://twitter.com/marque", "twitter"},
      {"https://x.com/marque/status/1", "twitter"},
      {"https://mobile.twitter.com/marque", "twitter"},
      {"https://www.tiktok.com/@marque", "tiktok"},
      {"https://vm.tiktok.com/abc", "tiktok"},
      {"https://www.snapchat.com/add/marque", "snapchat"},
      {"https://www.youtube.com/watch?v=1", "youtube"},
      {"https://youtu.be/1", "youtube"},
      {"https://user:mdp@facebook.com:443/x", "facebook"},
      {"https://[::1]/facebook.com", std::nullopt},
      // Look-alikes: no dot before the network's domain, or labels after it.
      {"https://notfacebook.com/x", std::nullopt},
      {"https://box.com/x", std::nullopt},
      {"https://facebook.com.exemple.fr/x", std::nullopt},
      {"https://instagram.community/x", std::nullopt},
      {"https://exemple.fr/?u=facebook.com", std::nullopt},
      // Without "//" there is no host, so the address alone says nothing.
      {"www.facebook.com/marque", std::nullopt},
      {"facebook.com/marque", std::nullopt},
      {"https://[facebook.com/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(reseau("Grand jeu", "Remplissez le formulaire", "", c.url), c.attendu);
  }
}

struct CasTexte {
  std::string titre;
  std::string principe;
  std::string conditions;
  std::string url;
  std::optional<std::string> attendu;
};

TEST(ReseauSocial, TextesEtOrdreDesRegles) {
  const std::vector<CasTexte> cas = {
      // The rules go in order: Facebook in the title wins over an Instagram address.
      {"Concours Facebook", "", "", "https://www.instagram.com/p/1", "facebook"},
      {"", "Likez sur Instagram", "", "https://x.com/m", "instagram"},
      {"Retweetez ce message", "", "", "", "twitter"},
      {"", "", "Suivez-nous sur TikTok", "", "tiktok"},
      {"", "Ajoutez-nous sur snapchat", "", "", "snapchat"},
      {"Regardez notre vidéo YouTube", "", "", "", "youtube"},
      {"", "", "", "https://youtu.be/1", "youtube"},
      {"Taguez deux amis", "", "", "", "autre"},
      {"Gagnez le DVD de Toy Story", "", "", "", "autre"},
      {"", "Aimez la publication et identifiez un ami", "", "", "autre"},
      {"", "Abonnez-vous au compte de la marque", "", "", "autre"},
      {"", "suivez 2 comptes", "", "", "autre"},
      {"", "Repost obligatoire", "", "", "autre"},
      {"mentionnez un ami", "", "", "", "autre"},
      // Upper-casing keeps the accent: MENTIONNÉ does not contain MENTIONNE.
      {"mentionné", "", "", "", std::nullopt},
      // A plain substring test: a disclaimer still names the network.
      {"Jeu", "",
       "Ce jeu n'est pas associé à Facebook, qui ne le parraine, ne le gère ni ne le soutient.", "",
       "facebook"},
      // The keywords may straddle the single space between two fields.
      {"Suivez", "notre compte", "", "", "autre"},
      // Lower case, upper case and accents of the keywords' own letters.
      {"taguez", "", "", "", "autre"},
      {"Tag\xc3\xa9z", "", "", "", std::nullopt},
      {"Gagnez un vélo", "Remplissez le formulaire", "Tirage au sort", "https://exemple.fr/jeu",
       std::nullopt},
      {"", "", "", "", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre + " | " + c.principe + " | " + c.conditions + " | " + c.url);
    EXPECT_EQ(reseau(c.titre, c.principe, c.conditions, c.url), c.attendu);
    EXPECT_EQ(est_social(c.titre, c.principe, c.conditions, c.url), c.attendu.has_value());
  }
}

TEST(ReseauSocial, MajusculesCompletes) {
  // Only the full mapping turns the ligature "ﬁ" into "FI"; "ſ" (long s) upper-cases to "S".
  EXPECT_EQ(reseau("Identiﬁez un ami", "", "", ""), "autre");
  EXPECT_EQ(reseau("Toy \xc5\xbftory", "", "", ""), "autre");
  // A text that is not UTF-8 is still read, the bad byte as a replacement character.
  EXPECT_EQ(reseau("\xff facebook", "", "", ""), "facebook");
}

TEST(ReseauSocial, CaracteresHorsAsciiAutourDesMotsCles) {
  const std::vector<CasTexte> cas = {
      // Characters whose upper case holds ASCII letters complete a keyword.
      {"\xc3\x9fnapchat", "", "", "", "snapchat"},    // ß gives SS
      {"\xc4\xb1nstagram", "", "", "", "instagram"},  // dotless ı gives I
      // Any other character separates: soft hyphen, fullwidth letters (which stay fullwidth),
      // a letter whose upper case carries a combining mark.
      {"Face\xc2\xad"
       "book",
       "", "", "", std::nullopt},
      {"\xef\xbc\xa6\xef\xbc\xa1\xef\xbc\xa3\xef\xbc\xa5\xef\xbc\xa2\xef\xbc\xaf"
       "\xef\xbc\xaf\xef\xbc\xab",
       "", "", "", std::nullopt},
      {"\xe1\xba\x97"
       "aguez un ami",
       "", "", "", std::nullopt},  // ẗ gives T and U+0308
      {"\xc3\x89story", "", "", "", "autre"},
      // A cut-off sequence does not swallow the ASCII after it.
      {"\xe2\x80story", "", "", "", "autre"},
      {"facebook\xc3", "", "", "", "facebook"},
      // Keywords at the very edges of the text, and cut short.
      {"story", "", "", "", "autre"},
      {"", "", "stor", "", std::nullopt},
      {"", "", "S", "", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre + " | " + c.principe + " | " + c.conditions);
    EXPECT_EQ(reseau(c.titre, c.principe, c.conditions, c.url), c.attendu);
  }
}

// Keywords are looked for in the full upper case of the texts: every code point beside the
// cut-off halves of a keyword completes it exactly when ICU's upper case of the whole text
// holds the keyword.
TEST(ReseauSocial, MajusculesDeChaquePointDeCode) {
  auto majuscules = [](const std::string& texte) {
    std::string sortie;
    icu::UnicodeString::fromUTF8(texte).toUpper(icu::Locale::getRoot()).toUTF8String(sortie);
    return sortie;
  };
  for (UChar32 c = 0x80; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 7)) {
    if (U_IS_SURROGATE(c)) continue;
    std::string x;
    icu::UnicodeString(c).toUTF8String(x);
    for (const std::string& texte : {x + "tory", "Stor" + x, "sto" + x + "ry suivez le comp" + x}) {
      const auto haut = majuscules(texte);
      const bool attendu = haut.find("STORY") != std::string::npos ||
                           haut.find("SUIVEZ LE COMPTE") != std::string::npos;
      ASSERT_EQ(reseau(texte, "", "", "").has_value(), attendu) << std::hex << c;
    }
  }
}

TEST(ReseauSocial, DepuisUnConcours) {
  // The prize text plays no part; absent, null or non-text fields count as empty.
  EXPECT_EQ(reseau_social(Json{{"titre", "Jeu"}, {"lot", "Un abonnement Instagram"}}),
            std::nullopt);
  EXPECT_EQ(reseau_social(Json{{"titre", nullptr},
                               {"principe", 12},
                               {"conditions", "Story à partager"},
                               {"url_finale", nullptr}}),
            "autre");
  EXPECT_EQ(reseau_social(Json{{"url_finale", "https://fb.me/x"}}), "facebook");
  EXPECT_TRUE(est_social(Json{{"principe", "Taggez un ami"}}));
  EXPECT_FALSE(est_social(Json{}));
  EXPECT_FALSE(est_social(Json(nullptr)));
  EXPECT_FALSE(est_social(Json::array({"FACEBOOK"})));
}

struct CasOptions {
  std::string nom;
  Json options;
  std::vector<std::string> attendu;
};

TEST(ReseauxBloques, LectureDesOptions) {
  const std::vector<std::string> tous = {"facebook", "instagram", "twitter", "tiktok",
                                         "snapchat", "youtube",   "autre"};
  const std::vector<CasOptions> cas = {
      {"options vides", Json::object(), {}},
      {"options absentes", Json(nullptr), {}},
      {"options qui ne sont pas un objet", Json::array({"facebook"}), {}},
      {"interrupteur ancien seul", Json{{"exclure_reseaux_sociaux", true}}, tous},
      {"interrupteur ancien et liste nulle",
       Json{{"reseaux_bloques", nullptr}, {"exclure_reseaux_sociaux", true}}, tous},
      {"interrupteur ancien à 1", Json{{"exclure_reseaux_sociaux", 1}}, tous},
      {"interrupteur ancien en texte", Json{{"exclure_reseaux_sociaux", "non"}}, tous},
      {"interrupteur ancien en liste", Json{{"exclure_reseaux_sociaux", Json::array({0})}}, tous},
      {"interrupteur ancien à 0.5", Json{{"exclure_reseaux_sociaux", 0.5}}, tous},
      {"interrupteur ancien faux", Json{{"exclure_reseaux_sociaux", false}}, {}},
      {"interrupteur ancien à 0", Json{{"exclure_reseaux_sociaux", 0}}, {}},
      {"interrupteur ancien à 0.0", Json{{"exclure_reseaux_sociaux", 0.0}}, {}},
      {"interrupteur ancien texte vide", Json{{"exclure_reseaux_sociaux", ""}}, {}},
      {"interrupteur ancien liste vide", Json{{"exclure_reseaux_sociaux", Json::array()}}, {}},
      {"interrupteur ancien objet vide", Json{{"exclure_reseaux_sociaux", Json::object()}}, {}},
      {"interrupteur ancien nul", Json{{"exclure_reseaux_sociaux", nullptr}}, {}},
      {"liste vide explicite",
       Json{{"reseaux_bloques", Json::array()}, {"exclure_reseaux_sociaux", true}},
       {}},
      {"liste fausse", Json{{"reseaux_bloques", false}, {"exclure_reseaux_sociaux", true}}, {}},
      {"liste stockée", Json{{"reseaux_bloques", {"tiktok"}}}, {"tiktok"}},
      {"liste stockée et interrupteur",
       Json{{"reseaux_bloques", {"tiktok"}}, {"exclure_reseaux_sociaux", true}},
       {"tiktok"}},
      {"liste stockée et interrupteur faux",
       Json{{"reseaux_bloques", {"tiktok"}}, {"exclure_reseaux_sociaux", false}},
       {"tiktok"}},
      {"ordre gardé", Json{{"reseaux_bloques", {"autre", "facebook"}}}, {"autre", "facebook"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(reseaux_bloques_de(c.options), c.attendu);
  }
}

struct CasBlocage {
  std::string nom;
  Json concours;
  std::vector<std::string> bloques;
  bool attendu;
};

TEST(ReseauBloque, ReseauExigeParLeConcours) {
  const Json facebook = {{"titre", "Jeu Facebook"}};
  const Json autre = {{"principe", "Taguez un ami"}};
  const Json formulaire = {{"titre", "Gagnez un vélo"}, {"url_finale", "https://exemple.fr/"}};
  const Json sur_instagram = {{"url_finale", "https://www.instagram.com/p/1"}};
  const std::vector<CasBlocage> cas = {
      {"liste vide", facebook, {}, false},
      {"réseau bloqué", facebook, {"facebook"}, true},
      {"autre réseau bloqué", facebook, {"instagram", "tiktok"}, false},
      // "autre" only blocks contests whose network is not recognised.
      {"seul autre bloqué, Facebook", facebook, {"autre"}, false},
      {"seul autre bloqué, action sociale", autre, {"autre"}, true},
      {"action sociale, réseaux bloqués", autre, {"facebook", "instagram"}, false},
      {"pas social",
       formulaire,
       {"facebook", "instagram", "twitter", "tiktok", "snapchat", "youtube", "autre"},
       false},
      {"par le domaine", sur_instagram, {"instagram"}, true},
      {"comparaison exacte", facebook, {"Facebook", "facebook "}, false},
      {"concours illisible", Json(nullptr), {"autre"}, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(reseau_bloque(c.concours, c.bloques), c.attendu);
  }
}

TEST(ReseauBloque, AvecLesOptions) {
  const Json concours = {{"principe", "Abonnez-vous au compte"}};
  EXPECT_TRUE(reseau_bloque(concours, reseaux_bloques_de({{"exclure_reseaux_sociaux", true}})));
  EXPECT_FALSE(reseau_bloque(concours, reseaux_bloques_de({{"reseaux_bloques", Json::array()},
                                                           {"exclure_reseaux_sociaux", true}})));
}

TEST(ReseauxSociaux, Tables) {
  EXPECT_EQ(MOTIFS_SOCIAL.front(), "FACEBOOK");
  EXPECT_EQ(MOTIFS_SOCIAL[10], "AIMEZ LA PUBLICATION");
  EXPECT_EQ(MOTIFS_SOCIAL.back(), "STORY");
  // Every network of the rules is one the user can block, in the same order.
  for (std::size_t i = 0; i < RESEAUX.size(); ++i) EXPECT_EQ(REGLES_RESEAUX[i].reseau, RESEAUX[i]);
}

}  // namespace
}  // namespace ludavia::analysis
