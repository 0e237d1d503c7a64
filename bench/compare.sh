#!/usr/bin/env bash
# Decoding side by side (compare_bench: decodeSearchResult, simdjson On-Demand, RapidJSON SAX and
# memchr on the 100-issue answer and on generated answers of 45 MiB and 900 MiB), then the peak
# memory of decoding the 900 MiB answer (decode_once under /usr/bin/time -v). Prints the median
# rate of each, the ratios of ours to the others, and the peak as a multiple of the answer's size.
#   bench/compare.sh [--repetitions N] [--no-memory] [compare_bench flags...]
# N defaults to 5; flags such as --benchmark_filter=fixture go to compare_bench.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)

repetitions=5
memory=1
bench_flags=()
while (($#)); do
  case $1 in
  --repetitions) repetitions=$2; shift 2 ;;
  --no-memory) memory=0; shift ;;
  *) bench_flags+=("$1"); shift ;;
  esac
done

"$here/setup.sh"
cd "$repo_root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Repetitions of the benchmarks are interleaved in random order, so that a change of load on a
# shared machine falls on all of them alike.
build/release/bench/compare_bench --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/compare.json" --benchmark_out_format=json "${bench_flags[@]}" >&2
echo "load average after the decoders: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$here/compare_report.js" "$work/compare.json"

if ((memory)); then
  /usr/bin/time -v build/release/bench/decode_once 900M >"$work/once.txt" 2>"$work/time.txt"
  answer=$(awk '/^answer bytes/ { print $3 }' "$work/once.txt")
  peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  echo
  echo "peak memory, decode_once 900M (/usr/bin/time -v):"
  awk -v answer="$answer" -v kb="$peak_kb" 'BEGIN {
    peak = kb * 1024
    printf "  answer %d bytes, maximum resident set %d bytes: %.3f x the answer\n", answer, peak, peak / answer
    printf "  (1.3 x the answer + 10 MB would be %d bytes)\n", 1.3 * answer + 10e6
  }'
  sed 's/^/  decode_once: /' "$work/once.txt"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
