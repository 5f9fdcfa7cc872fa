/*
 * Maps exceptions from SQLite, the file system, memory allocation and JSON to French messages a
 * user can act on, testing the dynamic type of the exception in that order. For a mapped failure
 * the library's own text is also written to standard error. Any other exception returns its own
 * text, unchanged and unlogged.
 */
#include "store/erreurs.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <new>

#include "base/document.h"

namespace ludavia::store {

namespace {

constexpr const char* DISQUE_PLEIN =
    "Le disque est plein : libérez de la place puis réessayez. Rien n'a été enregistré.";
constexpr const char* LECTURE_SEULE =
    "Le dossier de données de Ludavia est en lecture seule : vérifiez ses droits d'accès puis "
    "réessayez. Rien n'a été enregistré.";

std::string message_sqlite(int code) {
  // Masking reduces an extended result code to its primary code: SQLITE_IOERR_WRITE (10 | 3 << 8 =
  // 778) gives 10, SQLITE_IOERR.
  switch (code & 0xFF) {
    case SQLITE_FULL:
      return DISQUE_PLEIN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return LECTURE_SEULE;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "La base de suivi est occupée par un autre programme : réessayez dans un instant.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "La base de suivi est endommagée : fermez Ludavia, mettez le fichier suivi_local.db "
             "de côté puis relancez Ludavia, qui repartira d'une base neuve.";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return "Le disque refuse l'accès à la base de suivi : vérifiez qu'il est branché et que le "
             "dossier de données est accessible, puis réessayez.";
    default:
      return "La base de suivi a refusé l'opération : réessayez ; si l'erreur revient, "
             "redémarrez Ludavia.";
  }
}

std::string message_systeme(const std::error_code& code) {
  // Compared as error conditions, so a system-specific code matches whenever its category maps it
  // to that condition.
  if (code == std::errc::no_space_on_device) return DISQUE_PLEIN;
  if (code == std::errc::read_only_file_system || code == std::errc::permission_denied ||
      code == std::errc::operation_not_permitted)
    return LECTURE_SEULE;
  return "Un fichier du dossier de données est inaccessible : vérifiez le disque et les droits "
         "du dossier, puis réessayez.";
}

}  // namespace

std::string message_utilisateur(const std::exception& e) {
  std::string message;
  // Tried from the most specific library down to JSON; the first matching type chooses the
  // message.
  if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e))
    message = message_sqlite(sqlite->getErrorCode());
  else if (const auto* fichier = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
    message = message_systeme(fichier->code());
  else if (dynamic_cast<const std::bad_alloc*>(&e))
    message = "Mémoire insuffisante : fermez d'autres programmes puis réessayez.";
  else if (dynamic_cast<const nlohmann::json::exception*>(&e))
    message =
        "Des données reçues ou enregistrées sont illisibles : réessayez ; si l'erreur "
        "revient, redémarrez Ludavia.";
  else
    return e.what();
  // Reached only by the mapped cases; the final else returned earlier without logging.
  std::cerr << "ludavia : " << e.what() << '\n';
  return message;
}

}  // namespace ludavia::store
