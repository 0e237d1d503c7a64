#!/usr/bin/env bash
# Instruction counts of one whole run of issue-report under callgrind: the stand-in service serves
# testdata/search_100.json as h2 with gzip through its proxy, as in bench/e2e.sh. Prints the total
# instructions (Ir), the share of each shared object, and the functions with the most
# instructions of their own; then the totals of the bare curl fetch of the same URL through the
# same proxy (as it comes, and with --compressed, which inflates the body) and the ratios. Machine
# load does not change these counts. The profile stays in build/release/bench/callgrind.out for
# callgrind_annotate or kcachegrind.
#   bench/callgrind.sh [TOP]        TOP functions listed (default 25)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
top=${1:-25}
"$here/setup.sh"
cd "$repo_root"

work=$(mktemp -d)
standin_pid=
cleanup() {
  if [[ -n $standin_pid ]]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

gzip -c testdata/search_100.json >"$work/search_100.json.gz"
scenario=$(printf '{"alpn":"h2","bodyFile":"%s","headers":[["Content-Type","application/json; charset=utf-8"],["Content-Encoding","gzip"]]}' \
  "$work/search_100.json.gz")
node tests/standin/standin.js --scenario "$scenario" --ready-file "$work/ready.json" \
  </dev/null >/dev/null &
standin_pid=$!
for _ in $(seq 300); do
  [[ -f $work/ready.json ]] && break
  kill -0 "$standin_pid" 2>/dev/null || { echo "callgrind: the stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -f $work/ready.json ]] || { echo "callgrind: the stand-in did not start in 30 s" >&2; exit 1; }
standin_value() {
  node -e 'process.stdout.write(String(require(process.argv[1])[process.argv[2]]))' \
    "$work/ready.json" "$1"
}

proxy=$(standin_value proxyUrl)
ca_file=$(standin_value caFile)
callgrind=(valgrind --tool=callgrind --log-file="$work/valgrind.log")
# Prints the total Ir of a profile.
total_ir() {
  callgrind_annotate --threshold=0 "$1" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

out=build/release/bench/callgrind.out
env -i HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca_file" "${callgrind[@]}" \
  --callgrind-out-file="$out" build/release/app/issue-report repo:example/widgets per_page=100 \
  >"$work/report.html"
grep -q '</table>' "$work/report.html" || { echo "callgrind: no report written" >&2; exit 1; }
url=$(head -n 1 "$work/report.html")
for variant in plain compressed; do
  flags=(-q -s -o /dev/null --proxy "$proxy" --cacert "$ca_file")
  [[ $variant == compressed ]] && flags+=(--compressed)
  env -i "${callgrind[@]}" --callgrind-out-file="$work/curl-$variant.out" /usr/bin/curl \
    "${flags[@]}" "$url"
done

callgrind_annotate --threshold=100 "$out" >"$work/annotate.txt"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "issue-report, one run, h2 + gzip, 100 issues ($(stat -c %s testdata/search_100.json) bytes)"
# The totals line, then "Ir (share)  file:function [object]" lines, most instructions first; a line
# without an object is counted under "(not named)".
awk -v top="$top" '
  /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1; printf "total Ir %d\n", total; next }
  total && $1 ~ /^[0-9,]+$/ {
    ir = $1; gsub(",", "", ir)
    object = "(not named)"
    if ($0 ~ /\[.*\]$/) { object = $0; sub(/.*\[/, "", object); sub(/\]$/, "", object); sub(/.*\//, "", object) }
    by_object[object] += ir
    if (++n <= top) lines[n] = $0
  }
  END {
    print "\nby object (the first 15):"
    for (o in by_object) printf "%12d %5.1f%%  %s\n", by_object[o], 100 * by_object[o] / total, o | "sort -rn | head -15"
    close("sort -rn | head -15")
    print "\ntop functions (self):"
    for (i = 1; i <= n && i <= top; ++i) print lines[i]
  }' "$work/annotate.txt"

ours=$(total_ir "$out")
echo
echo "curl -s -o /dev/null, the same URL, proxy and CA:"
for variant in plain compressed; do
  theirs=$(total_ir "$work/curl-$variant.out")
  awk -v v="$variant" -v ours="$ours" -v theirs="$theirs" \
    'BEGIN { printf "  %-10s total Ir %d; issue-report / curl %.3f\n", v, theirs, ours / theirs }'
done
