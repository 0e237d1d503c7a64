#!/usr/bin/env bash
# Instruction counts of one whole run of issue-report under callgrind: the stand-in service serves
# testdata/search_100.json as h2 with gzip through its proxy, as in bench/e2e.sh. Prints the total
# instructions (Ir), the share of each shared object, and the functions with the most
# instructions of their own, and the inclusive counts of the parts of a run (decoding, inflating
# with its CRC-32, the TLS set-up, the report); then the totals of the bare curl fetch of the same URL through the
# same proxy (as it comes, and with --compressed, which inflates the body), and of bare_get (one GET
# through the libcurl stack that issue-report links, the body thrown away), and the ratios. Machine
# load does not change these counts. The profile stays in build/release/bench/callgrind.out for
# callgrind_annotate or kcachegrind.
#   bench/callgrind.sh [TOP]        TOP functions listed (default 25)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
top=${1:-25}
"$here/setup.sh"
cd "$repo_root"

# shellcheck source=bench/standin.sh
source "$here/standin.sh"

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
env -i HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca_file" "${callgrind[@]}" \
  --callgrind-out-file="$work/bare_get.out" build/release/bench/bare_get "$url"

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

# The parts of a run, inclusive: "Ir name" for each function below that the profile has.
parts=(decodeSearchResult GzipBody::read inflate_fast crc32_z net::crc32 inflate_table
  updatewindow ssl_cf_connect SSL_connect SSL_CTX_new X509_STORE_load_file OPENSSL_init_crypto
  ossl_err_load_crypto_strings renderIssueList)
callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$work/inclusive.txt"
echo
echo "parts, inclusive:"
for part in "${parts[@]}"; do
  # The first line naming the function: a C symbol as it is, a C++ one with its arguments.
  awk -v part="$part" '
    $1 ~ /^[0-9,]+$/ {
      name = $0; sub(/^[^:]*:/, "", name); sub(/ \[.*$/, "", name)
      if (name == part || index(name, part "(")) { printf "%14s  %s\n", $1, part; exit }
    }' "$work/inclusive.txt"
done

ours=$(total_ir "$out")
echo
echo "curl -s -o /dev/null, the same URL, proxy and CA:"
for variant in plain compressed; do
  theirs=$(total_ir "$work/curl-$variant.out")
  awk -v v="$variant" -v ours="$ours" -v theirs="$theirs" \
    'BEGIN { printf "  %-10s total Ir %d; issue-report / curl %.3f\n", v, theirs, ours / theirs }'
done
bare=$(total_ir "$work/bare_get.out")
echo "bare_get (the same libcurl stack as issue-report, body thrown away):"
awk -v ours="$ours" -v bare="$bare" 'BEGIN {
  printf "  total Ir %d; issue-report / bare_get %.3f, issue-report - bare_get %d\n", bare, ours / bare, ours - bare
}'
