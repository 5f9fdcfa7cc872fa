/*
 * Keeps the local tracking database in SQLite. Table suivi holds one row per participation URL
 * with its decision, status, date, profile and won flag; vus records when each URL was first
 * imported; social_log holds one timestamp row per social action. Each public method locks verrou_
 * before using db_, and each write runs in a SQLite Transaction that commits at the end, so a
 * throw part-way rolls the write back. Timestamps come from the injected clock through texte_utc.
 */
#include "store/local_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace ludavia::store {

namespace {

using namespace std::chrono_literals;

// Only these two words are stored; preparer_tables rewrites older words to "manuel" to keep the
// same rule.
bool decision_valide(std::string_view decision) {
  return decision == "manuel" || decision == "aucune";
}

// Binds a value of a JSON record; the column's own type then applies (a number given for a
// text column is stored as its text, as SQLite does).
void lier(SQLite::Statement& requete, int position, const Document& valeur) {
  // The order of the tests matters: 18446744073709551615 is unsigned and above INT64_MAX, so it is
  // bound as the text of its digits. Booleans become 1 or 0, null becomes NULL, and arrays or
  // objects become their JSON text.
  if (valeur.is_string())
    requete.bind(position, valeur.get_ref<const std::string&>());
  else if (valeur.is_number_unsigned() &&
           valeur.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    requete.bind(position, valeur.dump());  // beyond SQLite's integers: kept as its digits
  else if (valeur.is_number_integer())
    requete.bind(position, valeur.get<std::int64_t>());
  else if (valeur.is_number_float())
    requete.bind(position, valeur.get<double>());
  else if (valeur.is_boolean())
    requete.bind(position, valeur.get<bool>() ? 1 : 0);
  else if (valeur.is_null())
    requete.bind(position);
  else
    requete.bind(position, valeur.dump());
}

// Reading back: integers come out as int64, reals as double, and any other value as text.
Document valeur(const SQLite::Column& colonne) {
  if (colonne.isNull()) return nullptr;
  if (colonne.isInteger()) return colonne.getInt64();
  if (colonne.isFloat()) return colonne.getDouble();
  return colonne.getString();
}

// A field of a record; `defaut` when the record has no such field.
Document champ(const Document& record, const char* nom, const Document& defaut) {
  // A record that is not an object gives the default rather than throwing.
  if (!record.is_object()) return defaut;
  auto it = record.find(nom);
  return it == record.end() ? defaut : *it;
}

// The URL is the primary key, so a record whose URL is missing or is not a string (a number, say)
// cannot be stored.
std::string url_obligatoire(const Document& record) {
  const Document url = champ(record, "participation_url", nullptr);
  if (!url.is_string()) throw std::runtime_error("participation_url manquante");
  return url.get<std::string>();
}

void preparer_tables(SQLite::Database& db) {
  // IF NOT EXISTS makes opening an existing file harmless.
  db.exec(
      "CREATE TABLE IF NOT EXISTS suivi ("
      " participation_url TEXT PRIMARY KEY,"
      " concours_id INTEGER,"
      " titre TEXT,"
      " lot TEXT,"
      " decision TEXT,"
      " statut_participation TEXT,"
      " date_participation TEXT,"
      " gagne INTEGER DEFAULT 0)");
  // Older files hold other decision words: they all meant "retained".
  db.exec(
      "UPDATE suivi SET decision = 'manuel'"
      " WHERE decision IS NOT NULL AND decision NOT IN ('manuel', 'aucune')");
  bool profil = false;
  SQLite::Statement colonnes(db, "PRAGMA table_info(suivi)");
  while (colonnes.executeStep()) profil = profil || colonnes.getColumn(1).getString() == "profil";
  // The statement is reset so that it is no longer active on the table when ALTER TABLE runs.
  colonnes.reset();
  if (!profil) db.exec("ALTER TABLE suivi ADD COLUMN profil TEXT");
  db.exec("CREATE TABLE IF NOT EXISTS vus (participation_url TEXT PRIMARY KEY, date_import TEXT)");
  db.exec("CREATE TABLE IF NOT EXISTS social_log (ts TEXT)");
}

}  // namespace

// OPEN_FULLMUTEX makes SQLite serialize use of the connection; verrou_ also keeps each group of
// statements together.
LocalStore::LocalStore(const std::filesystem::path& chemin, Horloge horloge)
    : horloge_(std::move(horloge)) {
  // SQLite takes UTF-8 file names on every system (on Windows, string() would give the ANSI
  // code page, which loses a user name such as "Hélène").
  const auto u8 = chemin.u8string();
  const std::string nom(u8.begin(), u8.end());
  try {
    db_ = std::make_unique<SQLite::Database>(
        nom, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
    // Another copy of the program starting on the same file waits instead of failing.
    db_->setBusyTimeout(5000);
    preparer_tables(*db_);
  } catch (const std::exception& e) {
    // Any failure while opening or updating the schema becomes one error that names the file.
    throw std::runtime_error("impossible d'ouvrir ou de mettre à jour la base de suivi " + nom +
                             " (erreur SQLite : " + e.what() + ")");
  }
}

LocalStore::~LocalStore() = default;

std::string LocalStore::maintenant() const { return texte_utc(horloge_()); }

void LocalStore::limiter_pages(std::int64_t pages) {
  std::lock_guard verrou(verrou_);
  // Past this many pages, a write fails with SQLITE_FULL, which message_utilisateur reports as a
  // full disk.
  db_->exec("PRAGMA max_page_count = " + std::to_string(pages));
}

void LocalStore::enregistrer_vus(const std::vector<std::string>& urls) {
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  inserer_vus(urls, nullptr);
  transaction.commit();
}

// Reading the dates and inserting happen in one transaction, so the returned map matches what is
// stored.
std::unordered_map<std::string, std::string> LocalStore::enregistrer_vus_et_dates(
    const std::vector<std::string>& urls) {
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  auto dates = lire_dates_import();
  inserer_vus(urls, &dates);
  transaction.commit();
  return dates;
}

void LocalStore::inserer_vus(const std::vector<std::string>& urls,
                             std::unordered_map<std::string, std::string>* dates) {
  // Every URL of one call gets the same date.
  const std::string date = maintenant();
  SQLite::Statement insertion(*db_, "INSERT OR IGNORE INTO vus VALUES (?, ?)");
  for (const auto& url : urls) {
    // Empty URLs are skipped. With a map, URLs already known, or repeated in the list, are skipped
    // too; without one, INSERT OR IGNORE keeps the first date of a URL already present.
    if (url.empty() || (dates && dates->contains(url))) continue;
    insertion.bind(1, url);
    insertion.bind(2, date);
    insertion.exec();
    // Reset after each row so the same prepared statement can be bound again.
    insertion.reset();
    if (dates) dates->emplace(url, date);
  }
}

std::unordered_map<std::string, std::string> LocalStore::dates_import() {
  std::lock_guard verrou(verrou_);
  return lire_dates_import();
}

// Takes no lock itself; its callers hold verrou_.
std::unordered_map<std::string, std::string> LocalStore::lire_dates_import() {
  std::unordered_map<std::string, std::string> dates;
  SQLite::Statement lecture(*db_, "SELECT participation_url, date_import FROM vus");
  while (lecture.executeStep())
    dates.emplace(lecture.getColumn(0).getString(), lecture.getColumn(1).getString());
  return dates;
}

void LocalStore::log_social(std::int64_t n) {
  // Zero or a negative count writes nothing. n = 3 writes three rows with the same timestamp.
  if (n <= 0) return;
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  const std::string ts = maintenant();
  SQLite::Statement insertion(*db_, "INSERT INTO social_log (ts) VALUES (?)");
  for (std::int64_t i = 0; i < n; ++i) {
    insertion.bind(1, ts);
    insertion.exec();
    insertion.reset();
  }
  transaction.commit();
}

std::int64_t LocalStore::compter_social_24h() {
  std::lock_guard verrou(verrou_);
  SQLite::Statement compte(*db_, "SELECT COUNT(*) FROM social_log WHERE ts >= ?");
  // Counts rows whose timestamp text is at or after the clock's time minus 24 hours, compared as
  // text.
  compte.bind(1, texte_utc(horloge_() - 24h));
  compte.executeStep();
  return compte.getColumn(0).getInt64();
}

// Keyed by URL; each value holds the three columns, with NULL read back as JSON null.
std::unordered_map<std::string, Document> LocalStore::decisions_connues() {
  std::lock_guard verrou(verrou_);
  std::unordered_map<std::string, Document> decisions;
  SQLite::Statement lecture(*db_,
                            "SELECT participation_url, decision, statut_participation FROM suivi");
  while (lecture.executeStep()) {
    Document ligne;
    ligne["participation_url"] = valeur(lecture.getColumn(0));
    ligne["decision"] = valeur(lecture.getColumn(1));
    ligne["statut_participation"] = valeur(lecture.getColumn(2));
    decisions.emplace(lecture.getColumn(0).getString(), std::move(ligne));
  }
  return decisions;
}

void LocalStore::enregistrer_decision(const Document& concours_id,
                                      const std::string& participation_url, const Document& titre,
                                      const Document& lot, const std::string& decision) {
  // Checked before the lock is taken, so an invalid word touches nothing.
  if (!decision_valide(decision)) throw std::invalid_argument("décision invalide");
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  // On an existing URL, decision, id, title and prize are replaced, while status, date, profile
  // and the won flag are kept.
  SQLite::Statement upsert(
      *db_,
      "INSERT INTO suivi (participation_url, concours_id, titre, lot, decision)"
      " VALUES (?, ?, ?, ?, ?)"
      " ON CONFLICT(participation_url) DO UPDATE SET"
      " decision = excluded.decision, concours_id = excluded.concours_id,"
      " titre = excluded.titre, lot = excluded.lot");
  upsert.bind(1, participation_url);
  lier(upsert, 2, concours_id);
  lier(upsert, 3, titre);
  lier(upsert, 4, lot);
  upsert.bind(5, decision);
  upsert.exec();
  transaction.commit();
}

// Items without a valid decision string are skipped silently. An item with a valid decision but no
// URL throws, leaving the items before it committed.
void LocalStore::enregistrer_decisions(const Document& items) {
  if (!items.is_array()) throw std::invalid_argument("liste de décisions invalide");
  for (const Document& item : items) {
    const Document decision = champ(item, "decision", nullptr);
    if (!decision.is_string() || !decision_valide(decision.get_ref<const std::string&>())) continue;
    // Each item is stored and committed on its own: the lock is released in between.
    enregistrer_decision(champ(item, "id", nullptr), url_obligatoire(item),
                         champ(item, "titre", ""), champ(item, "lot", ""),
                         decision.get<std::string>());
  }
}

// New rows start as "manuel", "a_verifier", not won. Existing rows keep their decision, id, title,
// prize and won flag; their status goes back to "a_verifier" and their date is renewed. NULLIF
// turns an empty profile into NULL, so COALESCE then keeps the stored one.
void LocalStore::marquer_ouvert(const Document& concours_list, const std::string& profil) {
  if (!concours_list.is_array()) throw std::invalid_argument("liste de concours invalide");
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  const std::string date = maintenant();
  SQLite::Statement upsert(
      *db_,
      "INSERT INTO suivi (participation_url, concours_id, titre, lot, decision,"
      " statut_participation, date_participation, profil, gagne)"
      " VALUES (?, ?, ?, ?, 'manuel', 'a_verifier', ?, ?, 0)"
      " ON CONFLICT(participation_url) DO UPDATE SET"
      " statut_participation = 'a_verifier',"
      " date_participation = excluded.date_participation,"
      " profil = COALESCE(NULLIF(excluded.profil, ''), suivi.profil)");
  for (const Document& concours : concours_list) {
    // A contest without a URL throws here, and the uncommitted transaction then rolls back every
    // row of the list.
    upsert.bind(1, url_obligatoire(concours));
    lier(upsert, 2, champ(concours, "id", nullptr));
    lier(upsert, 3, champ(concours, "titre", ""));
    lier(upsert, 4, champ(concours, "lot", ""));
    upsert.bind(5, date);
    upsert.bind(6, profil);
    upsert.exec();
    upsert.reset();
  }
  transaction.commit();
}

// An unknown URL updates no row and raises no error; basculer_gagne below behaves the same.
void LocalStore::marquer_statut(const std::string& participation_url, const std::string& statut) {
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  SQLite::Statement maj(*db_,
                        "UPDATE suivi SET statut_participation = ? WHERE participation_url = ?");
  maj.bind(1, statut);
  maj.bind(2, participation_url);
  maj.exec();
  transaction.commit();
}

void LocalStore::basculer_gagne(const std::string& participation_url, bool gagne) {
  std::lock_guard verrou(verrou_);
  SQLite::Transaction transaction(*db_);
  SQLite::Statement maj(*db_, "UPDATE suivi SET gagne = ? WHERE participation_url = ?");
  maj.bind(1, gagne ? 1 : 0);
  maj.bind(2, participation_url);
  maj.exec();
  transaction.commit();
}

// "Opened" means any non-NULL status; rows written only by enregistrer_decision have none.
std::set<std::string> LocalStore::deja_ouverts() {
  std::lock_guard verrou(verrou_);
  std::set<std::string> ouverts;
  SQLite::Statement lecture(
      *db_, "SELECT participation_url FROM suivi WHERE statut_participation IS NOT NULL");
  while (lecture.executeStep()) ouverts.insert(lecture.getColumn(0).getString());
  return ouverts;
}

Document LocalStore::stats() {
  std::lock_guard verrou(verrou_);
  // One read transaction, so the three counts describe the same moment.
  SQLite::Transaction transaction(*db_);
  Document resultat;
  resultat["total"] = db_->execAndGet("SELECT COUNT(*) FROM suivi").getInt64();
  Document statuts = Document::object();
  // Rows with a NULL status are counted under "jamais ouvert"; rows arrive by count descending,
  // then by name.
  SQLite::Statement groupes(
      *db_,
      "SELECT COALESCE(statut_participation, 'jamais ouvert') AS statut, COUNT(*) AS n"
      " FROM suivi GROUP BY statut ORDER BY n DESC, statut");
  while (groupes.executeStep())
    statuts[groupes.getColumn(0).getString()] = groupes.getColumn(1).getInt64();
  resultat["statuts"] = std::move(statuts);
  resultat["gagnes"] = db_->execAndGet("SELECT COUNT(*) FROM suivi WHERE gagne = 1").getInt64();
  transaction.commit();
  return resultat;
}

std::vector<std::string> LocalStore::lots_gagnes() {
  std::lock_guard verrou(verrou_);
  std::vector<std::string> lots;
  // A NULL prize comes back as an empty string.
  SQLite::Statement lecture(*db_, "SELECT COALESCE(lot, '') FROM suivi WHERE gagne = 1");
  while (lecture.executeStep()) lots.push_back(lecture.getColumn(0).getString());
  return lots;
}

// Rows without a date come last; the rest are ordered newest first by date text. A limit of 0
// gives an empty array.
Document LocalStore::historique(std::int64_t limite) {
  std::lock_guard verrou(verrou_);
  Document lignes = Document::array();
  // The CASE reports the won flag as 1 or 0, whatever else the column might hold.
  SQLite::Statement lecture(
      *db_,
      "SELECT participation_url, titre, lot, statut_participation, date_participation,"
      " CASE WHEN gagne = 1 THEN 1 ELSE 0 END, profil"
      " FROM suivi WHERE statut_participation IS NOT NULL"
      " ORDER BY date_participation IS NULL, date_participation DESC LIMIT ?");
  // A negative limit would read as "no limit" to SQLite.
  lecture.bind(1, static_cast<int64_t>(std::max<std::int64_t>(limite, 0)));
  // The names follow the SELECT's column order, and the loop's count of 7 must match both.
  static constexpr const char* CHAMPS[] = {
      "participation_url",  "titre", "lot",   "statut_participation",
      "date_participation", "gagne", "profil"};
  while (lecture.executeStep()) {
    Document ligne;
    for (int i = 0; i < 7; ++i) ligne[CHAMPS[i]] = valeur(lecture.getColumn(i));
    lignes.push_back(std::move(ligne));
  }
  return lignes;
}

}  // namespace ludavia::store
