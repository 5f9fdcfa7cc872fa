// Time of the contest rules over a triage list of 1 000 contests: the whole per-contest analysis
// (value with and without estimation, social network, place, suggestion, theme, signature), the
// de-duplication of the list, and each rule alone so that the time can be attributed.
// The list is the made-up one of liste_concours.h.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/doublons.h"
#include "analysis/lieux.h"
#include "analysis/reseaux.h"
#include "analysis/suggestion.h"
#include "analysis/themes.h"
#include "analysis/valeur_lot.h"
#include "base/url.h"
#include "liste_concours.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace ludavia::analysis;
using ludavia::base::domaine_de;
using ludavia::bench::liste;
using ludavia::bench::NOMBRE;

std::string_view champ(const Json& c, const char* cle) {
  const auto it = c.find(cle);
  return it != c.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                          : std::string_view();
}

// The texts of one contest, read once from its record as the triage list does.
struct Textes {
  std::string_view titre, lot, principe, conditions, url_finale;
  std::string tout;  // titre, lot, conditions and principe joined by single spaces
};

const std::vector<Textes>& textes() {
  static const std::vector<Textes> t = [] {
    std::vector<Textes> tous;
    for (const auto& c : liste()) {
      Textes x{champ(c, "titre"),      champ(c, "lot"),        champ(c, "principe"),
               champ(c, "conditions"), champ(c, "url_finale"), {}};
      x.tout.append(x.titre).append(" ").append(x.lot).append(" ");
      x.tout.append(x.conditions).append(" ").append(x.principe);
      tous.push_back(std::move(x));
    }
    return tous;
  }();
  return t;
}

const Json SITES_EXCLUS =
    Json::array({"cdiscount.com", "https://www.tiktok.com/", "promo.lidl.fr"});
const Json MES_REGIONS = Json::array({"Bretagne", "Pays de la Loire"});
constexpr std::int64_t SEUIL = 50;

// Time per contest, beside the time per list of 1 000.
void par_concours(benchmark::State& state) {
  state.counters["par_concours"] = benchmark::Counter(
      NOMBRE, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The rules a triage row runs for one contest: value with and without estimation, social
// network, place, suggestion and theme; the signature only when `avec_signature`.
void analyser(const Textes& c, bool avec_signature) {
  benchmark::DoNotOptimize(valeur_lot(c.lot, true) + valeur_lot(c.lot, false));
  benchmark::DoNotOptimize(reseau_social(c.titre, c.principe, c.conditions, c.url_finale));
  benchmark::DoNotOptimize(lieu_detecte(c.tout));
  auto s = suggerer_decision(c.titre, c.lot, c.principe, c.conditions, c.url_finale, SITES_EXCLUS,
                             SEUIL, MES_REGIONS);
  benchmark::DoNotOptimize(s);
  auto theme = categorie_theme(c.titre, c.lot);
  benchmark::DoNotOptimize(theme);
  if (avec_signature) {
    auto signature = signature_lot(c.titre, c.lot);
    benchmark::DoNotOptimize(signature);
  }
}

void BM_analyse_complete(benchmark::State& state) {
  const auto& t = textes();
  for (auto _ : state)
    for (const auto& c : t) analyser(c, true);
  par_concours(state);
}
BENCHMARK(BM_analyse_complete)->Unit(benchmark::kMicrosecond);

// The de-duplication of the fetched list, as every fetch runs it (records copied).
void BM_dedupe_concours(benchmark::State& state) {
  const auto& l = liste();
  std::size_t gardes = 0;
  for (auto _ : state) {
    auto resultat = dedupe_concours(l);
    gardes = resultat.size();
    benchmark::DoNotOptimize(resultat);
  }
  state.counters["gardes"] = static_cast<double>(gardes);
  par_concours(state);
}
BENCHMARK(BM_dedupe_concours)->Unit(benchmark::kMicrosecond);

// Everything above in one pass: the goal is this time for the whole list.
void BM_triage_complet(benchmark::State& state) {
  const auto& l = liste();
  const auto& t = textes();
  for (auto _ : state) {
    auto gardes = dedupe_concours(l);
    benchmark::DoNotOptimize(gardes);
    // The de-duplication computed the signatures already.
    for (const auto& c : t) analyser(c, false);
  }
  par_concours(state);
}
BENCHMARK(BM_triage_complet)->Unit(benchmark::kMicrosecond);

// Each rule alone over the 1 000 contests.
template <typename Regle>
void pour_chaque(benchmark::State& state, Regle regle) {
  const auto& t = textes();
  for (auto _ : state)
    for (const auto& c : t) {
      auto r = regle(c);
      benchmark::DoNotOptimize(r);
    }
  par_concours(state);
}

void BM_valeur_lot_estimee(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return valeur_lot(c.lot, true); });
}
BENCHMARK(BM_valeur_lot_estimee)->Unit(benchmark::kMicrosecond);

void BM_valeur_lot_sans_estimation(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return valeur_lot(c.lot, false); });
}
BENCHMARK(BM_valeur_lot_sans_estimation)->Unit(benchmark::kMicrosecond);

void BM_reseau_social(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) {
    return reseau_social(c.titre, c.principe, c.conditions, c.url_finale);
  });
}
BENCHMARK(BM_reseau_social)->Unit(benchmark::kMicrosecond);

// The host of url_finale, which the network rule and the blacklist both read.
void BM_domaine(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return domaine_de(c.url_finale); });
}
BENCHMARK(BM_domaine)->Unit(benchmark::kMicrosecond);

void BM_lieu_detecte(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return lieu_detecte(c.tout); });
}
BENCHMARK(BM_lieu_detecte)->Unit(benchmark::kMicrosecond);

void BM_suggerer_decision(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) {
    return suggerer_decision(c.titre, c.lot, c.principe, c.conditions, c.url_finale, SITES_EXCLUS,
                             SEUIL, MES_REGIONS);
  });
}
BENCHMARK(BM_suggerer_decision)->Unit(benchmark::kMicrosecond);

void BM_categorie_theme(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return categorie_theme(c.titre, c.lot); });
}
BENCHMARK(BM_categorie_theme)->Unit(benchmark::kMicrosecond);

void BM_signature_lot(benchmark::State& state) {
  pour_chaque(state, [](const Textes& c) { return signature_lot(c.titre, c.lot); });
}
BENCHMARK(BM_signature_lot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
