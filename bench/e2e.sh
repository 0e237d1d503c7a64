#!/usr/bin/env bash
# End to end: issue-report against a bare curl fetch of the same answer from the stand-in service,
# h2 with gzip and plain http/1.1, alternating for 30 pairs (or N); see bench/e2e.js.
#   bench/e2e.sh [--pairs N] [--compressed] [--system-store]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
"$here/setup.sh"
exec node "$here/e2e.js" "$@"
