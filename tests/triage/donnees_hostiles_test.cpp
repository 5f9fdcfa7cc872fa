// Hostile or careless data at every door: nesting, huge objects, a full disk, wrong types.
#include <gtest/gtest.h>

#include <string>

#include "base/fichiers.h"
#include "client_http.h"
#include "programme_en_essai.h"

namespace ludavia::triage {
namespace {

using Document = nlohmann::ordered_json;

std::string imbrique(int niveaux) {
  return std::string(niveaux, '[') + "1" + std::string(niveaux, ']');
}

// A list of one contest whose record carries `valeur` in a field of its own.
std::string liste_avec(const std::string& valeur) {
  return R"({"concours":[{"id":1,"titre":"Vélo","lot":"Un vélo","principe":"Formulaire",)"
         R"("conditions":"Ouvert à tous","url_finale":"",)"
         R"("participation_url":"https://annuaire.example/c/1","extra":)" +
         valeur + "}]}";
}

class DonneesHostiles : public ::testing::Test, public test::ProgrammeDeTest {
 protected:
  DonneesHostiles() { demarrer(); }

  Document get(const char* cible) {
    const auto r = test::envoyer(port, "GET", cible);
    EXPECT_EQ(r.statut, 200u) << r.ligne_statut;
    return r.recue ? Document::parse(r.corps) : Document();
  }
  test::ReponseBrute poster_texte(const char* cible, const std::string& corps) {
    return test::envoyer(port, "POST", cible, {{"Content-Type", "application/json"}}, corps);
  }
  std::pair<unsigned, Document> poster(const char* cible, const Document& corps) {
    const auto r = poster_texte(cible, corps.dump());
    return {r.statut, r.recue ? Document::parse(r.corps) : Document()};
  }
  void servir_texte(const std::string& corps) {
    repondre(test::reponse_http(200, "OK", corps, {"Content-Type: application/json"}));
  }
  // The server still answers after whatever came before.
  void toujours_en_service() {
    EXPECT_EQ(test::envoyer(port, "GET", "/triage").statut, 200u);
    EXPECT_TRUE(get("/api/stats").is_object());
  }
};

TEST_F(DonneesHostiles, ListeDeConcoursTropImbriqueeRefuseeEnFrancais) {
  // The whole document at the reader's limit (64 levels: the answer, its list, the record and
  // 61 more) is read; far deeper, in either reader, is the usual French error.
  servir_texte(liste_avec(imbrique(60)));
  Document triage = get("/api/triage");
  EXPECT_TRUE(triage.at("erreur").is_null()) << triage.at("erreur");
  EXPECT_EQ(triage.at("lignes").size(), 1u);

  for (const std::string& debut : {std::string(), std::string("\xef\xbb\xbf")}) {
    servir_texte(debut + liste_avec(imbrique(100000)));
    triage = get("/api/triage");
    EXPECT_EQ(triage.at("erreur"), "Réponse serveur invalide : le contenu n'est pas du JSON");
    EXPECT_TRUE(triage.at("lignes").empty());
  }
  toujours_en_service();
}

TEST_F(DonneesHostiles, ReglagesIllisiblesExpliquesEnFrancais) {
  servir(Document::array());
  const std::string illisibles[] = {
      R"({"serveur":{"url":"x"},"options":)" + imbrique(100000) + "}",
      "{ pas du JSON",
      std::string(R"({"options":{}})") + '\0' + "reste",
  };
  for (const std::string& texte : illisibles) {
    base::remplacer_fichier(dossiers.config(), texte);
    const std::string erreur = get("/api/triage").at("erreur").get<std::string>();
    EXPECT_TRUE(erreur.starts_with("Vos réglages sont illisibles : le fichier config.json"))
        << erreur;
    EXPECT_EQ(erreur.find("json.exception"), std::string::npos) << erreur;
    const auto [statut, ouverture] = poster("/api/ouvrir", Document::object());
    EXPECT_EQ(statut, 500u);
    EXPECT_EQ(ouverture.at("message"), erreur);
  }
  toujours_en_service();
}

TEST_F(DonneesHostiles, CorpsIllisiblesSansReponseEtLeServeurContinue) {
  std::string membres = "{";
  for (int i = 0; i < 100000; ++i) membres += "\"m" + std::to_string(i) + "\":0,";
  membres.back() = '}';
  const std::string corps[] = {imbrique(100000), imbrique(65), membres,
                               std::string(R"({"decision":"manuel"})") + '\0' + "x"};
  for (const std::string& texte : corps) {
    EXPECT_FALSE(poster_texte("/api/decision", texte).recue) << texte.substr(0, 40);
    toujours_en_service();
  }
  // Within the bounds, the same route works.
  EXPECT_EQ(
      poster("/api/decision", {{"participation_url", "https://a/1"}, {"decision", "manuel"}}).first,
      200u);
}

TEST_F(DonneesHostiles, DecisionsDeMauvaisTypeRefuseesSansRienEcrire) {
  const Document bonne = {{"id", 3},
                          {"participation_url", "https://a/3"},
                          {"titre", "Vélo"},
                          {"lot", "Un vélo"},
                          {"decision", "manuel"}};
  struct Cas {
    const char* champ;
    Document valeur;
    const char* message;
  };
  const Cas cas[] = {
      {"titre", {{"html", "<b>"}}, "Décision refusée : « titre » doit être un texte."},
      {"lot", Document::array({"a"}), "Décision refusée : « lot » doit être un texte."},
      {"id", "abc", "Décision refusée : « id » doit être un nombre entier."},
      {"id", 1.5, "Décision refusée : « id » doit être un nombre entier."},
      {"participation_url", "", "Décision refusée : « participation_url » manquante ou vide."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.champ);
    Document mauvaise = bonne;
    mauvaise[c.champ] = c.valeur;
    auto [statut, reponse] = poster("/api/decision", mauvaise);
    EXPECT_EQ(statut, 400u);
    EXPECT_EQ(reponse.at("message"), c.message);
    // In a list, one bad item refuses the whole list: the good one before it is not stored.
    std::tie(statut, reponse) = poster(
        "/api/decisions",
        {{"items", {{{"participation_url", "https://a/4"}, {"decision", "aucune"}}, mauvaise}}});
    EXPECT_EQ(statut, 400u);
    EXPECT_EQ(reponse.at("message"), c.message);
    EXPECT_TRUE(store->decisions_connues().empty());
  }
  // What the pages send is taken: a numeric id, its digits as text, no id, a number as prize.
  for (const Document& id : {Document(3), Document("12"), Document(nullptr)}) {
    Document d = bonne;
    d["id"] = id;
    d["lot"] = 150;
    EXPECT_EQ(poster("/api/decision", d).first, 200u) << id;
  }
  EXPECT_EQ(store->decisions_connues().size(), 1u);
}

TEST_F(DonneesHostiles, DisquePleinMessageFrancaisEtRienDePerdu) {
  ASSERT_EQ(
      poster("/api/decision", {{"participation_url", "https://a/0"}, {"decision", "manuel"}}).first,
      200u);
  // The file may not grow any more: the next rows that need a page are refused.
  store->limiter_pages(1);
  std::vector<std::string> acceptees = {"https://a/0"};
  std::string refus;
  for (int i = 1; i < 200 && refus.empty(); ++i) {
    const std::string url = "https://a/" + std::to_string(i);
    const auto [statut, reponse] = poster(
        "/api/decision",
        {{"participation_url", url}, {"titre", std::string(2000, 'x')}, {"decision", "manuel"}});
    if (statut == 200)
      acceptees.push_back(url);
    else
      refus = reponse.value("message", "(sans message, statut " + std::to_string(statut) + ")");
  }
  EXPECT_EQ(refus,
            "Le disque est plein : libérez de la place puis réessayez. Rien n'a été enregistré.");
  const auto connues = store->decisions_connues();
  for (const auto& url : acceptees) EXPECT_TRUE(connues.contains(url)) << url;
  EXPECT_EQ(connues.size(), acceptees.size());
  toujours_en_service();
}

}  // namespace
}  // namespace ludavia::triage
