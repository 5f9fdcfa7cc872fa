/*
 * Reads a whole file into a string, and replaces a file by writing a uniquely named temporary
 * beside it and renaming it over the destination. Failures throw with the file's name, and write
 * failures also carry the system's reason.
 */
#include "base/fichiers.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace ludavia::base {

namespace {

// Two saves running at once each get their own temporary file.
std::filesystem::path nom_temporaire(const std::filesystem::path& chemin) {
  static std::atomic<unsigned long> compteur{0};
  // The name joins steady-clock ticks, a thread-id hash cut to five digits and a process-wide
  // counter, for example "data.json.123456789-4242-0.tmp".
  const auto instant = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto fil = std::hash<std::thread::id>{}(std::this_thread::get_id());
  std::filesystem::path tmp = chemin;
  tmp += "." + std::to_string(instant) + "-" + std::to_string(fil % 100000) + "-" +
         std::to_string(compteur++) + ".tmp";
  return tmp;
}

}  // namespace

std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) throw std::runtime_error("impossible de lire " + chemin.filename().string());
  std::string contenu{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  // Only bad() marks a read error, since reaching the end of the file is the normal way out.
  if (f.bad()) throw std::runtime_error("impossible de lire " + chemin.filename().string());
  return contenu;
}

namespace {

// The system's reason (disk full, access denied) travels with the error, for the message shown.
[[noreturn]] void echec_ecriture(const std::filesystem::path& chemin) {
  // When the stream failed without setting errno, EIO is reported.
  const int raison = errno != 0 ? errno : EIO;
  throw std::filesystem::filesystem_error("impossible d'écrire " + chemin.filename().string(),
                                          chemin, std::error_code(raison, std::generic_category()));
}

}  // namespace

void remplacer_fichier(const std::filesystem::path& chemin, std::string_view contenu) {
  const auto tmp = nom_temporaire(chemin);
  try {
    {
      // errno is cleared so that a stale value is never blamed for this write.
      errno = 0;
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      if (!f) echec_ecriture(chemin);
      f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
      f.close();
      // close flushes the stream, so a write that fails late, on a full disk for instance, is
      // caught here.
      if (!f) echec_ecriture(chemin);
    }
    // The stream is already closed at the end of its block, so the whole content has been written
    // before the rename.
    std::filesystem::rename(tmp, chemin);
  } catch (...) {
    std::error_code ec;
    // The removal takes an error_code, so cleanup never throws over the first exception, which is
    // then rethrown unchanged.
    std::filesystem::remove(tmp, ec);
    throw;
  }
}

}  // namespace ludavia::base
