#!/usr/bin/env bash
# Builds the optimised program with its benchmarks and runs one of them, 5 repetitions, medians
# and spreads:
#   bench/mesurer.sh store    the tracking database's operations on a real file in the
#                             temporary folder
#   bench/mesurer.sh analyse  the contest rules over a triage list of 1 000 contests: the whole
#                             analysis per contest, the de-duplication of the list, each rule alone
#   bench/mesurer.sh json     reading the contest server's answer for that list and writing it
#                             back: nlohmann beside the program's own reader and writer
# Further arguments go to the benchmark (for instance --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  store|analyse|json) cible="bench_$1"; shift ;;
  *) echo "usage : bench/mesurer.sh store|analyse|json [options du benchmark]" >&2; exit 2 ;;
esac
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "ok installed" || {
  [ "$(id -u)" -eq 0 ] && SUDO="" || SUDO=sudo
  $SUDO apt-get install -y -q libbenchmark-dev >/dev/null; }
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLUDAVIA_TESTS=OFF -DLUDAVIA_BENCH=ON >/dev/null
cmake --build build/bench --target "$cible" -j2 >/dev/null
"build/bench/bench/$cible" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
