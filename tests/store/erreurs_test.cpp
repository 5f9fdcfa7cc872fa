/*
 * Checks message_utilisateur, which turns a caught exception into a French message for the user.
 * SQLite result codes and filesystem error codes map to fixed texts about a full disk, a read-only
 * folder, or a busy or damaged database, while other exceptions keep their own text.
 */
#include "store/erreurs.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/fichiers.h"
#include "dossier_temporaire.h"

namespace ludavia::store {
namespace {

const std::string DISQUE_PLEIN =
    "Le disque est plein : libérez de la place puis réessayez. Rien n'a été enregistré.";
const std::string LECTURE_SEULE =
    "Le dossier de données de Ludavia est en lecture seule : vérifiez ses droits d'accès puis "
    "réessayez. Rien n'a été enregistré.";

TEST(MessageUtilisateur, PannesDuStockageDitesEnFrancais) {
  namespace fs = std::filesystem;
  struct Cas {
    std::exception_ptr erreur;
    std::string commence_par;
  };
  // Both helpers wrap a code in the library's exception type with English text that must not reach
  // the user.
  auto sqlite = [](int code) {
    return std::make_exception_ptr(SQLite::Exception("database says no", code));
  };
  auto systeme = [](std::errc code) {
    return std::make_exception_ptr(
        fs::filesystem_error("write failed", fs::path("config.json"), std::make_error_code(code)));
  };
  const Cas cas[] = {
      {sqlite(SQLITE_FULL), DISQUE_PLEIN},
      {sqlite(SQLITE_IOERR_WRITE), "Le disque refuse l'accès à la base de suivi"},
      {sqlite(SQLITE_READONLY), LECTURE_SEULE},
      {sqlite(SQLITE_BUSY), "La base de suivi est occupée par un autre programme"},
      {sqlite(SQLITE_CORRUPT), "La base de suivi est endommagée"},
      {sqlite(SQLITE_NOTADB), "La base de suivi est endommagée"},
      {systeme(std::errc::no_space_on_device), DISQUE_PLEIN},
      {systeme(std::errc::read_only_file_system), LECTURE_SEULE},
      {systeme(std::errc::permission_denied), LECTURE_SEULE},
      // The program's own messages are shown as they are.
      {std::make_exception_ptr(std::runtime_error("Décision refusée : « id »")),
       "Décision refusée : « id »"},
  };
  for (const Cas& c : cas) {
    try {
      std::rethrow_exception(c.erreur);
    } catch (const std::exception& e) {
      const std::string message = message_utilisateur(e);
      EXPECT_TRUE(message.starts_with(c.commence_par)) << message;
      // The library's own wording must not leak into the message shown.
      EXPECT_EQ(message.find("says no"), std::string::npos) << message;
    }
  }
}

TEST(MessageUtilisateur, UnFichierQuiNePeutEtreEcritDonneSaRaison) {
  test::DossierTemporaire tmp;
  try {
    // Writing into a missing folder fails inside remplacer_fichier, and the message points at the
    // data folder rather than giving the raw system error.
    base::remplacer_fichier(tmp.chemin() / "absent" / "config.json", "{}");
    FAIL() << "a file in a missing folder was written";
  } catch (const std::exception& e) {
    EXPECT_TRUE(
        message_utilisateur(e).starts_with("Un fichier du dossier de données est "
                                           "inaccessible"))
        << message_utilisateur(e);
  }
}

}  // namespace
}  // namespace ludavia::store
