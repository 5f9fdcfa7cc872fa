#!/usr/bin/env bash
# Builds the packaged program (Release) and times and weighs it with its window under Xvfb:
# see bench/mesurer_fenetre.mjs. LUDAVIA_EXE measures another build of the program instead.
# Needs port 8765 free; RUNS sets the runs (default 5), ALLERS the round trips to the triage page
# (default 10), SEJOUR_MS how long each visit lasts after its rows are drawn (default 0),
# REPOS_MS the rest before each weighing, DETAIL a file for every run's figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps --tests >/dev/null
if [ -z "${LUDAVIA_EXE:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j2 >/dev/null
  export LUDAVIA_EXE="$PWD/build/release/ludavia"
fi
node bench/mesurer_fenetre.mjs
