#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "dossier_temporaire.h"
#include "http/contexte.h"
#include "http/serveur.h"
#include "serveur_concours.h"
#include "store/dossiers.h"
#include "store/local_store.h"

// The program's server as the routes' tests use it: its folders in a temporary folder, a real
// database, and a contest server on 127.0.0.1 whose answer each test chooses.
namespace ludavia::test {

class ProgrammeDeTest {
 public:
  using Document = nlohmann::ordered_json;

  // Prepares the context (folders, database) and the contest server, which answers an empty
  // list. The program's server starts with demarrer(), once the context is as the test wants it.
  ProgrammeDeTest();
  ~ProgrammeDeTest();

  // Starts the program's server on a free port, with settings naming the contest server, the
  // key "k" and no options.
  void demarrer();

  // The contest server's next answers: `liste` as {"concours": liste}, or `reponse` as it is.
  void servir(const Document& liste);
  void repondre(Reponse reponse);

  // config.json naming the contest server (or `url`), the key "k", and these options.
  void reglages(const Document& options, const std::string& url = "");

 private:
  std::mutex verrou_;
  Reponse reponse_;

 public:
  DossierTemporaire tmp;
  ServeurConcours contests;
  std::shared_ptr<http::Contexte> contexte;
  store::Dossiers dossiers;
  std::shared_ptr<store::LocalStore> store;  // the context's, as started
  std::unique_ptr<http::Serveur> serveur;
  std::uint16_t port = 0;
};

}  // namespace ludavia::test
