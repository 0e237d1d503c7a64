#!/usr/bin/env bash
# One decode per process, as issue-report decodes one answer per run: cold_ours
# (decodeSearchResult) and cold_simdjson (simdjson On-Demand, the same fields as compare_bench)
# each decode testdata/search_100.json from a mapping of the file, in a process of its own, RUNS
# times (default 21), alternately. Prints for each the median minor page faults of a process
# (/usr/bin/time) and the instructions of one (callgrind), and the same for its floor, the program
# started without a file, which decodes nothing; then ours over simdjson's, with and without the
# floors. Instructions do not move with the machine's load.
#   bench/cold.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
runs=${1:-21}
"$here/setup.sh"
cd "$repo_root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answer=testdata/search_100.json
bin=build/release/bench
for program in cold_ours cold_simdjson; do
  [[ -x $bin/$program ]] || { echo "cold: $bin/$program was not built" >&2; exit 1; }
done
[[ $($bin/cold_ours "$answer") == "$($bin/cold_simdjson "$answer")" ]] ||
  { echo "cold: the two decoders disagree on the issue count" >&2; exit 1; }

# Appends the minor faults of one run of the command to the file named first.
faults() {
  local into=$1
  shift
  /usr/bin/time -f %R -o "$work/time" "$@" >/dev/null
  cat "$work/time" >>"$into"
}
for _ in $(seq "$runs"); do
  for program in cold_ours cold_simdjson; do
    faults "$work/$program.decode" "$bin/$program" "$answer"
    faults "$work/$program.floor" "$bin/$program"
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Prints the total instructions of one run of the command.
instructions() {
  valgrind --tool=callgrind --log-file="$work/valgrind.log" --callgrind-out-file="$work/cg.out" \
    "$@" >/dev/null
  callgrind_annotate --threshold=0 "$work/cg.out" |
    awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one decode of $answer ($(stat -c %s "$answer") bytes) per process; faults: median of $runs"
printf '  %-14s %14s %14s %16s %16s\n' "" "minor faults" "floor" "instructions" "floor"
for program in cold_ours cold_simdjson; do
  f=$(median <"$work/$program.decode")
  g=$(median <"$work/$program.floor")
  i=$(instructions "$bin/$program" "$answer")
  j=$(instructions "$bin/$program")
  printf '  %-14s %14s %14s %16s %16s\n' "$program" "$f" "$g" "$i" "$j"
  echo "$f $g $i $j" >"$work/$program.figures"
done
read -r of og oi oj <"$work/cold_ours.figures"
read -r sf sg si sj <"$work/cold_simdjson.figures"
awk -v of="$of" -v og="$og" -v oi="$oi" -v oj="$oj" -v sf="$sf" -v sg="$sg" -v si="$si" -v sj="$sj" \
  'BEGIN {
    printf "ours / simdjson, whole process: faults %.3f, instructions %.3f\n", of / sf, oi / si
    printf "ours / simdjson, floor taken off: faults %.3f (%d / %d), instructions %.3f (%d / %d)\n",
      (of - og) / (sf - sg), of - og, sf - sg, (oi - oj) / (si - sj), oi - oj, si - sj
  }'
