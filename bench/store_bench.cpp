// Time per call of the tracking database's operations on a real file, at the sizes the program
// meets: whole-table reads of 10 000 rows, first-seen dates for a list of 1 000 contests, and
// the marking of an opened batch of 20.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store/local_store.h"

namespace {

using ludavia::Document;
using ludavia::store::LocalStore;

struct Base {
  std::filesystem::path dossier;
  std::filesystem::path chemin;
  Base() {
    std::string modele = (std::filesystem::temp_directory_path() / "ludavia-bench-XXXXXX").string();
    dossier = mkdtemp(modele.data());
    chemin = dossier / "suivi_local.db";
  }
  ~Base() { std::filesystem::remove_all(dossier); }
};

// Fills both tables with `n` rows in one transaction, as months of use would.
void remplir(const std::filesystem::path& chemin, int n) {
  LocalStore{chemin};  // creates the tables
  SQLite::Database db(chemin.string(), SQLite::OPEN_READWRITE);
  SQLite::Transaction t(db);
  SQLite::Statement suivi(db,
                          "INSERT INTO suivi (participation_url, concours_id, titre, lot, decision,"
                          " statut_participation) VALUES (?, ?, 'Un titre de concours', "
                          "'Un lot d''une valeur de 250 €', ?, ?)");
  SQLite::Statement vus(db, "INSERT INTO vus VALUES (?, '2026-12-15T04:09:05.123456+00:00')");
  for (int i = 0; i < n; ++i) {
    const std::string url = "https://www.exemple-concours.fr/jeu/" + std::to_string(i);
    suivi.bind(1, url);
    suivi.bind(2, i);
    suivi.bind(3, i % 3 ? "manuel" : "aucune");
    if (i % 2)
      suivi.bind(4, "a_verifier");
    else
      suivi.bind(4);
    suivi.exec();
    suivi.reset();
    vus.bind(1, url);
    vus.exec();
    vus.reset();
  }
  t.commit();
}

void BM_decisions_connues(benchmark::State& state) {
  Base base;
  remplir(base.chemin, static_cast<int>(state.range(0)));
  LocalStore store(base.chemin);
  for (auto _ : state) benchmark::DoNotOptimize(store.decisions_connues());
}
BENCHMARK(BM_decisions_connues)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_dates_import(benchmark::State& state) {
  Base base;
  remplir(base.chemin, static_cast<int>(state.range(0)));
  LocalStore store(base.chemin);
  for (auto _ : state) benchmark::DoNotOptimize(store.dates_import());
}
BENCHMARK(BM_dates_import)->Arg(10000)->Unit(benchmark::kMillisecond);

// Arg 1: every URL is new; arg 0: every URL was seen before (the usual refresh).
void BM_enregistrer_vus_1000(benchmark::State& state) {
  Base base;
  LocalStore store(base.chemin);
  const bool nouvelles = state.range(0) == 1;
  std::vector<std::string> urls(1000);
  int tour = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i)
      urls[i] = "https://www.exemple-concours.fr/jeu/" + std::to_string(nouvelles ? tour : 0) +
                "/" + std::to_string(i);
    ++tour;
    state.ResumeTiming();
    store.enregistrer_vus(urls);
  }
}
BENCHMARK(BM_enregistrer_vus_1000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_marquer_ouvert_20(benchmark::State& state) {
  Base base;
  remplir(base.chemin, 10000);
  LocalStore store(base.chemin);
  Document lot = Document::array();
  for (int i = 0; i < 20; ++i)
    lot.push_back(
        {{"id", i},
         {"participation_url", "https://www.exemple-concours.fr/jeu/" + std::to_string(i * 7)},
         {"titre", "Un titre"},
         {"lot", "Un lot"}});
  for (auto _ : state) store.marquer_ouvert(lot, "Default");
}
BENCHMARK(BM_marquer_ouvert_20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
