#!/usr/bin/env bash
# Builds the packaged program (Release) and times the triage list and the triage page over
# 1 000 contests: see bench/mesurer_triage.mjs. Needs port 8765 free; RUNS sets the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps --tests >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j2 >/dev/null
LUDAVIA_EXE="$PWD/build/release/ludavia" FAUX_NAVIGATEUR="$PWD/tests/support/faux-navigateur" \
  node bench/mesurer_triage.mjs
