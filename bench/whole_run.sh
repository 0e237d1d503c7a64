#!/usr/bin/env bash
# Minor page faults and peak resident memory of one whole run of issue-report on the 100-issue
# page (the stand-in serves it as h2 with gzip, as for bench/callgrind.sh), beside bare_get's on
# the same answer: bare_get makes the same request through the same libcurl stack and throws the
# body away, so the difference is what our own code adds to a run. Each runs RUNS times
# (default 21), alternately, under /usr/bin/time; prints the medians and their differences.
# --bin measures another build of issue-report (another commit's, say) beside the same bare_get.
#   bench/whole_run.sh [--bin PATH] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
bin=build/release/app/issue-report
if [[ ${1:-} == --bin ]]; then
  bin=$(realpath "$2")
  shift 2
fi
runs=${1:-21}
"$here/setup.sh"
cd "$repo_root"

# shellcheck source=bench/standin.sh
source "$here/standin.sh"

program=("$bin" repo:example/widgets per_page=100)
env -i HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca_file" "${program[@]}" >"$work/report.html"
url=$(head -n 1 "$work/report.html")
# Appends "faults peak_kib" of one run of the command to the file named first.
measure() {
  local into=$1
  shift
  env -i HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca_file" /usr/bin/time -f '%R %M' -o "$work/time" \
    "$@" >"$work/out"
  cat "$work/time" >>"$into"
}
for _ in $(seq "$runs"); do
  measure "$work/ours" "${program[@]}"
  grep -q '</table>' "$work/out" || { echo "whole_run: no report written" >&2; exit 1; }
  measure "$work/bare" build/release/bench/bare_get "$url"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours_faults=$(cut -d' ' -f1 "$work/ours" | median)
bare_faults=$(cut -d' ' -f1 "$work/bare" | median)
ours_peak=$(cut -d' ' -f2 "$work/ours" | median)
bare_peak=$(cut -d' ' -f2 "$work/bare" | median)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one whole run on the 100-issue page (h2, gzip), medians of $runs runs each (/usr/bin/time):"
printf '  %-14s %14s %16s\n' "" "minor faults" "peak RSS, KiB"
printf '  %-14s %14s %16s\n' issue-report "$ours_faults" "$ours_peak"
printf '  %-14s %14s %16s\n' bare_get "$bare_faults" "$bare_peak"
awk -v f="$ours_faults" -v g="$bare_faults" -v p="$ours_peak" -v q="$bare_peak" \
  'BEGIN { printf "  %-14s %14d %16d\n", "difference", f - g, p - q }'
