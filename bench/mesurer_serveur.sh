#!/usr/bin/env bash
# Measures the installed (packaged) build of the server without a window:
#  - time from start to the first answered request (GET /api/config),
#  - resident memory once serving, and after the load below,
#  - requests per second for GET /api/config with a new connection per request (wrk).
# Each figure is the median of RUNS runs (default 5). Needs port 8765 free.
# Two set-ups: the program as installed (it loads its window module, finds no display, and
# serves with the default browser), and the executable alone in a folder (no window module:
# the server by itself).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}

for outil in wrk curl; do
  command -v "$outil" >/dev/null || { [ "$(id -u)" -eq 0 ] && SUDO="" || SUDO=sudo
    $SUDO apt-get install -y -q "$outil" >/dev/null; }
done
# The release preset is the packaged build, which also draws the icon's bitmaps.
scripts/install-deps --paquet >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
EXE=build/release/ludavia

mediane() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
rss_ko() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

mesurer() {
demarrages=() ; rss=() ; rss_charge=() ; rps=()
for i in $(seq "$RUNS"); do
  tmp=$(mktemp -d)
  mkdir -p "$tmp/bin"
  printf '#!/bin/sh\nexit 0\n' > "$tmp/bin/xdg-open"
  chmod +x "$tmp/bin/xdg-open"
  exe=$EXE
  if [ "$1" = seul ]; then cp "$EXE" "$tmp/bin/ludavia"; exe=$tmp/bin/ludavia; fi
  debut=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY LOCALAPPDATA="$tmp" PATH="$tmp/bin:$PATH" "$exe" &
  pid=$!
  until [ "$(curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:8765/api/config)" = 200 ]; do :; done
  fin=$(date +%s%N)
  demarrages+=($(( (fin - debut) / 1000 )))
  sleep 1
  rss+=("$(rss_ko "$pid")")
  rps+=("$(wrk -t2 -c16 -d5s -H 'Connection: close' http://127.0.0.1:8765/api/config \
          | awk '/Requests\/sec/ {print $2}')")
  rss_charge+=("$(rss_ko "$pid")")
  kill -INT "$pid"
  wait "$pid" || true
  rm -rf "$tmp"
done

echo "== $2 (runs: $RUNS)"
echo "start to first answer (µs), median: $(printf '%s\n' "${demarrages[@]}" | mediane)  [${demarrages[*]}]"
echo "resident memory serving (KiB), median: $(printf '%s\n' "${rss[@]}" | mediane)  [${rss[*]}]"
echo "resident memory after load (KiB), median: $(printf '%s\n' "${rss_charge[@]}" | mediane)  [${rss_charge[*]}]"
echo "GET /api/config, new connection each (req/s), median: $(printf '%s\n' "${rps[@]}" | mediane)  [${rps[*]}]"
}

mesurer installe "as installed, no display"
mesurer seul "server alone, no window module"
