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
  kill -0 "$standin_pid" 2>/dev/null || { echo "tls: the stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -f $work/ready.json ]] || { echo "tls: the stand-in did not start in 30 s" >&2; exit 1; }
standin_value() {
  node -e 'process.stdout.write(String(require(process.argv[1])[process.argv[2]]))' \
    "$work/ready.json" "$1"
}
env=(env -i HTTPS_PROXY="$(standin_value proxyUrl)" SSL_CERT_FILE="$(standin_value caFile)")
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
