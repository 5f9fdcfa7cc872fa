/*
 * Checks how the config document is loaded from config.json, from the program's example file or
 * from a built-in default, and how it is saved and seeded. Each test works in its own temporary
 * folder, with separate programme and donnees folders that the Dossiers paths point into.
 */
#include "store/config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dossier_temporaire.h"

namespace ludavia::store {
namespace {

using test::DossierTemporaire;
using test::ecrire;
using test::lire;

class Config : public ::testing::Test {
 protected:
  Config() {
    std::filesystem::create_directories(tmp / "programme");
    std::filesystem::create_directories(tmp / "donnees");
  }
  DossierTemporaire tmp;
  Dossiers dossiers{tmp / "programme", tmp / "donnees"};
};

TEST_F(Config, LectureSuitLaChaineFichierExempleDocumentIntegre) {
  // With neither file present, the built-in document is returned; once the example exists it is
  // read unchanged, key order b then a included.
  EXPECT_EQ(charger_config(dossiers).dump(), R"({"serveur":{"url":"","api_key":""},"options":{}})");

  ecrire(dossiers.exemple(), R"({"serveur":{"url":"https://exemple.fr"},"options":{"b":1,"a":2}})");
  EXPECT_EQ(charger_config(dossiers).dump(),
            R"({"serveur":{"url":"https://exemple.fr"},"options":{"b":1,"a":2}})");
  EXPECT_FALSE(std::filesystem::exists(dossiers.config())) << "reading must write nothing";

  // config.json then wins outright: the result has no serveur key, so nothing from the example is
  // merged in.
  ecrire(dossiers.config(), R"({"options":{"taille_lot":7}})");
  EXPECT_EQ(charger_config(dossiers).dump(), R"({"options":{"taille_lot":7}})");
}

TEST_F(Config, FichierCasseEstUneErreurEtNEstPasRemplaceParLExemple) {
  ecrire(dossiers.exemple(), R"({"serveur":{}})");
  // Truncated JSON, an empty file and a byte that is not valid UTF-8 must each throw and leave
  // config.json exactly as it was.
  for (const char* casse : {"{\"serveur\": ", "", "{\"a\":\"\xff\"}"}) {
    SCOPED_TRACE(casse);
    ecrire(dossiers.config(), casse);
    EXPECT_ANY_THROW(charger_config(dossiers));
    EXPECT_EQ(lire(dossiers.config()), casse);
  }
}

TEST_F(Config, EnregistrementIndenteDeuxEspacesSansEchappementNiSautFinal) {
  auto cfg = Document::parse(
      R"({"serveur":{"url":"https://x.fr","api_key":"clé"},"options":{"mes_regions":["Île-de-France"],"vide":{},"liste":[],"n":3,"🎁":true}})");
  // The expected text shows two-space indentation, non-ASCII text written as is, empty containers
  // kept on one line and no final newline.
  enregistrer_config(dossiers, cfg);
  EXPECT_EQ(lire(dossiers.config()),
            "{\n"
            "  \"serveur\": {\n"
            "    \"url\": \"https://x.fr\",\n"
            "    \"api_key\": \"clé\"\n"
            "  },\n"
            "  \"options\": {\n"
            "    \"mes_regions\": [\n"
            "      \"Île-de-France\"\n"
            "    ],\n"
            "    \"vide\": {},\n"
            "    \"liste\": [],\n"
            "    \"n\": 3,\n"
            "    \"🎁\": true\n"
            "  }\n"
            "}");
  EXPECT_EQ(charger_config(dossiers), cfg);
  // Only config.json remains: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossiers.donnees),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Config, EnregistrementImpossibleEstUneErreur) {
  std::filesystem::remove_all(dossiers.donnees);
  // With the data folder gone, the save has nowhere to write and must throw rather than return
  // quietly.
  EXPECT_ANY_THROW(enregistrer_config(dossiers, config_integree()));
}

TEST_F(Config, AmorcageCopieLExempleUneSeuleFois) {
  amorcer_config(dossiers);
  EXPECT_FALSE(std::filesystem::exists(dossiers.config())) << "no example, nothing written";

  const std::string exemple = "{\n  \"serveur\": {\"url\": \"https://é.fr\"}\n}\n";
  ecrire(dossiers.exemple(), exemple);
  // The example is copied byte for byte, its own final newline included.
  amorcer_config(dossiers);
  EXPECT_EQ(lire(dossiers.config()), exemple);

  ecrire(dossiers.config(), R"({"options":{"taille_lot":9}})");
  // An existing config.json is left untouched by a later seeding.
  amorcer_config(dossiers);
  EXPECT_EQ(lire(dossiers.config()), R"({"options":{"taille_lot":9}})");
}

// A reader running beside a writer only ever sees whole documents.
TEST_F(Config, UnLecteurNeVoitJamaisUnFichierAMoitieEcrit) {
  Document grand = config_integree();
  // 2000 keys of 50 characters make each save large, so a reader overlapping a write that was not
  // atomic would likely catch a partial file.
  for (int i = 0; i < 2000; ++i)
    grand["options"]["cle_" + std::to_string(i)] = std::string(50, 'x');
  enregistrer_config(dossiers, grand);
  std::atomic<bool> fini{false};
  std::atomic<int> echecs{0}, lectures{0};
  std::thread lecteur([&] {
    while (!fini) {
      try {
        // A parse failure, or an options object without all 2000 keys, counts as a torn read.
        if (charger_config(dossiers)["options"].size() != 2000) ++echecs;
      } catch (const std::exception&) {
        ++echecs;
      }
      ++lectures;
    }
  });
  for (int i = 0; i < 100; ++i) {
    grand["options"]["cle_0"] = std::to_string(i);
    enregistrer_config(dossiers, grand);
  }
  fini = true;
  lecteur.join();
  EXPECT_EQ(echecs, 0) << "over " << lectures << " reads";
  EXPECT_GT(lectures, 0);
}

}  // namespace
}  // namespace ludavia::store
