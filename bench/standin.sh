# Sourced by the benchmark scripts: starts the stand-in service (tests/standin/) serving
# testdata/search_100.json gzipped over h2, as a page of the real service comes, and stops it when
# the script exits. Sets `proxy` and `ca_file` for reaching it (HTTPS_PROXY, SSL_CERT_FILE) and
# `work`, a directory of its own that goes with it. Run from the top of the repository.

work=$(mktemp -d)
standin_pid=
stop_standin() {
  if [[ -n $standin_pid ]]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_standin EXIT

gzip -c testdata/search_100.json >"$work/search_100.json.gz"
scenario=$(printf '{"alpn":"h2","bodyFile":"%s","headers":[["Content-Type","application/json; charset=utf-8"],["Content-Encoding","gzip"]]}' \
  "$work/search_100.json.gz")
node tests/standin/standin.js --scenario "$scenario" --ready-file "$work/ready.json" \
  </dev/null >/dev/null &
standin_pid=$!
for _ in $(seq 300); do
  [[ -f $work/ready.json ]] && break
  kill -0 "$standin_pid" 2>/dev/null || { echo "the stand-in service did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -f $work/ready.json ]] || { echo "the stand-in service did not start in 30 s" >&2; exit 1; }
standin_value() {
  node -e 'process.stdout.write(String(require(process.argv[1])[process.argv[2]]))' \
    "$work/ready.json" "$1"
}
proxy=$(standin_value proxyUrl)
ca_file=$(standin_value caFile)
