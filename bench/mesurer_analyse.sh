#!/usr/bin/env bash
# Builds the optimised program with its benchmarks and times the contest rules over a triage
# list of 1 000 contests: the whole analysis per contest, the de-duplication of the list, and
# each rule alone.
set -euo pipefail
cd "$(dirname "$0")/.."
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "ok installed" || {
  [ "$(id -u)" -eq 0 ] && SUDO="" || SUDO=sudo
  $SUDO apt-get install -y -q libbenchmark-dev >/dev/null; }
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLUDAVIA_TESTS=OFF -DLUDAVIA_BENCH=ON >/dev/null
cmake --build build/bench --target bench_analyse -j2 >/dev/null
build/bench/bench/bench_analyse --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
