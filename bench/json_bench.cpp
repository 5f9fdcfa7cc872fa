// Reading and writing the JSON of a triage list of 1 000 contests: the contest server's answer
// read by nlohmann and by the program's own reader, and the same records written by nlohmann's
// dump() and by the program's own writer. And the reading of one very large object.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/lecture_json.h"
#include "http/ecriture_json.h"
#include "liste_concours.h"

namespace {

using Json = nlohmann::ordered_json;

// The server's answer, as the client receives it: with the reader's margin after the text.
const std::string& reponse_du_serveur() {
  static const std::string texte = [] {
    std::string t = Json{{"concours", ludavia::bench::liste()}}.dump();
    t.reserve(t.size() + ludavia::base::MARGE_LECTURE_JSON);
    return t;
  }();
  return texte;
}

void octets_par_seconde(benchmark::State& state, std::size_t taille) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * taille));
}

void BM_lecture_nlohmann(benchmark::State& state) {
  const std::string& texte = reponse_du_serveur();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(texte));
  octets_par_seconde(state, texte.size());
}
BENCHMARK(BM_lecture_nlohmann)->Unit(benchmark::kMillisecond);

void BM_lire_json(benchmark::State& state) {
  const std::string& texte = reponse_du_serveur();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ludavia::base::utf8_valide(texte));
    benchmark::DoNotOptimize(ludavia::base::lire_json(texte));
  }
  octets_par_seconde(state, texte.size());
}
BENCHMARK(BM_lire_json)->Unit(benchmark::kMillisecond);

// An object of 100 000 members (1.3 MB), as a hostile page could post one: read the fast way,
// and the careful way that a byte order mark in front forces.
std::string objet_de_100000_membres(bool bom) {
  std::string t = bom ? "\xef\xbb\xbf{" : "{";
  for (int i = 0; i < 100000; ++i)
    t += "\"membre" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  t.back() = '}';
  return t;
}

void BM_lire_100000_membres(benchmark::State& state) {
  const std::string texte = objet_de_100000_membres(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ludavia::base::lire_json(texte));
  octets_par_seconde(state, texte.size());
}
BENCHMARK(BM_lire_100000_membres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ecriture_nlohmann(benchmark::State& state) {
  const Json& liste = ludavia::bench::liste();
  std::size_t taille = 0;
  for (auto _ : state) {
    const std::string texte = liste.dump(-1, ' ', false, Json::error_handler_t::replace);
    taille = texte.size();
    benchmark::DoNotOptimize(texte);
  }
  octets_par_seconde(state, taille);
}
BENCHMARK(BM_ecriture_nlohmann)->Unit(benchmark::kMillisecond);

void BM_ecrire_json(benchmark::State& state) {
  const Json& liste = ludavia::bench::liste();
  std::size_t taille = 0;
  for (auto _ : state) {
    const std::string texte = ludavia::http::ecrire_json(liste);
    taille = texte.size();
    benchmark::DoNotOptimize(texte);
  }
  octets_par_seconde(state, taille);
}
BENCHMARK(BM_ecrire_json)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
