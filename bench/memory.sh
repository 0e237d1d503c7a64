#!/usr/bin/env bash
# Peak memory of decoding a generated answer of SIZE bytes (default 1G), as a ratio to the answer's
# size. (That running out of memory ends a run with the fatal log line is an end-to-end test:
# tests/e2e/limits.test.js.)
#   bench/memory.sh [SIZE]        SIZE as decode_once takes it: 900M, 1G, ...
# Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
cd "$here/.."

size=${1:-1G}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/time -v build/release/bench/decode_once "$size" >"$work/once.txt" 2>"$work/time.txt"
answer=$(awk '/^answer bytes/ { print $3 }' "$work/once.txt")
peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
echo "peak memory, decode_once $size (/usr/bin/time -v):"
awk -v answer="$answer" -v kb="$peak_kb" 'BEGIN {
  peak = kb * 1024
  printf "  answer %d bytes, maximum resident set %d bytes: %.3f x the answer\n", answer, peak, peak / answer
}'
sed 's/^/  decode_once: /' "$work/once.txt"
