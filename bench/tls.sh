#!/usr/bin/env bash
# What the TLS stack costs a run, for one or more builds of issue-report side by side in the same
# run: the stand-in serves testdata/search_100.json as h2 with gzip through its proxy (as in
# bench/callgrind.sh), and for each binary this prints
#   - the instructions (callgrind Ir) of the whole run, and of the TLS library's set-up and the
#     handshake: curl's start of OpenSSL (ossl_init) and its TLS connection filter
#     (ssl_cf_connect: the context, the roots, the handshake and the certificate's check), each
#     counted with all it calls;
#   - the minor page faults of a run (GNU time's %R, the median of RUNS runs);
#   - the size of the binary stripped (a Windows .exe is stripped with mingw-w64's strip and not
#     run).
# Machine load does not change the instruction or fault counts.
#   bench/tls.sh [--runs RUNS] BINARY...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
repo_root=$(cd "$here/.." && pwd -P)
runs=9
if [[ ${1:-} == --runs ]]; then
  runs=$2
  shift 2
fi
(($#)) || { echo "usage: bench/tls.sh [--runs RUNS] BINARY..." >&2; exit 2; }
cd "$repo_root"

# shellcheck source=bench/standin.sh
source "$here/standin.sh"
env=(env -i HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca_file")
words=(repo:example/widgets per_page=100)

# The inclusive Ir of FUNCTION in a profile (0 when it is not there).
inclusive_ir() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" |
    awk -v f="$2" '!found && ($0 ~ ("[:]" f " ") || $0 ~ ("[:]" f "$")) {
      gsub(",", "", $1); found = $1 }
      END { print found + 0 }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %12s %12s %10s %10s %12s\n' binary "run Ir" "TLS Ir" "init Ir" faults "stripped"
for binary in "$@"; do
  name=$binary
  if [[ $binary == *.exe ]]; then
    x86_64-w64-mingw32-strip -o "$work/stripped" "$binary"
    printf '%-44s %12s %12s %10s %10s %12d\n' "$name" - - - - "$(stat -c %s "$work/stripped")"
    continue
  fi
  strip -o "$work/stripped" "$binary"
  out=$work/callgrind.out
  "${env[@]}" valgrind --tool=callgrind --log-file="$work/valgrind.log" --callgrind-out-file="$out" \
    "$binary" "${words[@]}" >"$work/report.html"
  grep -q '</table>' "$work/report.html" || { echo "tls: $binary wrote no report" >&2; exit 1; }
  total=$(callgrind_annotate --threshold=0 "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  init=$(inclusive_ir "$out" ossl_init)
  connect=$(inclusive_ir "$out" ssl_cf_connect)
  faults=()
  for _ in $(seq "$runs"); do
    faults+=("$("${env[@]}" /usr/bin/time -f %R -o "$work/time" "$binary" "${words[@]}" >/dev/null &&
      cat "$work/time")")
  done
  median=$(printf '%s\n' "${faults[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-44s %12d %12d %10d %10d %12d\n' "$name" "$total" "$((init + connect))" "$init" \
    "$median" "$(stat -c %s "$work/stripped")"
done
