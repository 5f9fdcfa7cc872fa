#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/config.h"
#include "store/temps.h"

namespace SQLite {
class Database;
}

namespace ludavia::store {

// The tracking database, suivi_local.db: decisions, openings and outcomes per contest
// (`suivi`), first-seen dates (`vus`) and one stamp per social-network contest opened
// (`social_log`). One connection for the whole process; every operation runs whole under one
// lock, and every writing operation is one transaction, rolled back when it fails.
class LocalStore {
 public:
  // Opens the file (creating it) and brings its tables up to date, each step committed before
  // the next. Throws std::runtime_error with a French message when that fails.
  explicit LocalStore(const std::filesystem::path& chemin,
                      Horloge horloge = std::chrono::system_clock::now);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // First-seen dates: every non-empty URL without one gets the current time.
  void enregistrer_vus(const std::vector<std::string>& urls);
  std::unordered_map<std::string, std::string> dates_import();
  // Both at once: the dates of the whole table once these URLs are recorded, for one read of the
  // table and a write for the URLs never seen before only.
  std::unordered_map<std::string, std::string> enregistrer_vus_et_dates(
      const std::vector<std::string>& urls);

  // Stamps for the 24-hour cap on social-network contests.
  void log_social(std::int64_t n = 1);
  std::int64_t compter_social_24h();

  // participation_url → {participation_url, decision, statut_participation}, for every row.
  std::unordered_map<std::string, Document> decisions_connues();
  // Stores "manuel" or "aucune"; any other decision throws "décision invalide".
  void enregistrer_decision(const Document& concours_id, const std::string& participation_url,
                            const Document& titre, const Document& lot,
                            const std::string& decision);
  // Each item {id, participation_url, titre, lot, decision} on its own, in order; other
  // decisions are skipped; an item without participation_url stops the batch with an error.
  void enregistrer_decisions(const Document& items);

  // Marks the contests {id, participation_url, titre, lot} as opened now, all together.
  void marquer_ouvert(const Document& concours_list, const std::string& profil = "");
  void marquer_statut(const std::string& participation_url, const std::string& statut);
  void basculer_gagne(const std::string& participation_url, bool gagne);
  std::set<std::string> deja_ouverts();

  // {total, statuts, gagnes} for the dashboard.
  Document stats();
  // The prize texts of the contests marked won (an empty text for a row without one).
  std::vector<std::string> lots_gagnes();
  // The opened contests, latest opening first, rows without a date last.
  Document historique(std::int64_t limite = 40);

  // Caps the file at `pages` database pages (never below its size), as a full disk would:
  // tests use it to run out of space.
  void limiter_pages(std::int64_t pages);

 private:
  std::string maintenant() const;
  // With the lock held and inside a transaction.
  std::unordered_map<std::string, std::string> lire_dates_import();
  // Records the non-empty URLs without a date; with `dates`, only those it lacks, adding them.
  void inserer_vus(const std::vector<std::string>& urls,
                   std::unordered_map<std::string, std::string>* dates);

  std::unique_ptr<SQLite::Database> db_;
  std::mutex verrou_;
  Horloge horloge_;
};

}  // namespace ludavia::store
