#!/usr/bin/env bash
# One decode of testdata/search_100.json under callgrind with its branch simulation, ours beside
# simdjson On-Demand's: cold_ours counted inside decodeSearchResult, cold_simdjson inside its
# extractor (bench/cold.sh's programs, one decode per process, AVX2 at the most: valgrind has no
# AVX-512). Prints per decoder the instructions, the conditional branches and those the simulated
# predictor missed, the indirect branches and their misses, then the TOP (12) functions of each
# by their own instructions with the same columns. The counts do not move with the machine's load.
#   bench/branches.sh [TOP]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
top=${1:-12}
"$here/setup.sh"
cd "$repo_root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answer=testdata/search_100.json
bin=build/release/bench
declare -A collect=(
  [cold_ours]='github::decodeSearchResult*'
  [cold_simdjson]='*SimdjsonExtractor::extract*'
)
echo "one decode of $answer ($(stat -c %s "$answer") bytes), callgrind --branch-sim=yes"
printf '  %-14s %12s %12s %12s %10s %10s\n' "" "Ir" "cond." "mispredicted" "indirect" "missed"
for program in cold_ours cold_simdjson; do
  valgrind --tool=callgrind --branch-sim=yes --toggle-collect="${collect[$program]}" \
    --log-file="$work/valgrind.log" --callgrind-out-file="$work/$program.out" \
    "$bin/$program" "$answer" >/dev/null
  callgrind_annotate --threshold=100 "$work/$program.out" >"$work/$program.txt"
  awk -v name="$program" '/PROGRAM TOTALS/ {
    printf "  %-14s %12s %12s %12s %10s %10s\n", name, $1, $3, $5, $7, $9 }' "$work/$program.txt"
done
for program in cold_ours cold_simdjson; do
  echo
  echo "$program, the $top functions with the most instructions of their own (Ir Bc Bcm Bi Bim):"
  # Each line: the five counts, each with its share in brackets or a dot, then file:function and
  # the object in brackets.
  awk -v top="$top" '
    /file:function/ { listing = 1; next }
    listing && $1 ~ /^[0-9,]+$/ && shown < top {
      line = $0
      gsub(/\( *[0-9.]+%\)/, "", line)
      n = split(line, f, " ")
      counts = ""
      for (i = 1; i <= 5; i++) counts = counts sprintf(" %11s", f[i])
      name = f[6]
      for (i = 7; i <= n; i++) name = name " " f[i]
      sub(/ \[.*$/, "", name)
      gsub(/\(anonymous namespace\)/, "{anonymous}", name)
      sub(/\(.*$/, "", name)
      sub(/^.*(\?\?\?|\.[A-Za-z]+):/, "", name)
      printf "%s  %s\n", counts, name
      shown++
    }' "$work/$program.txt"
done
