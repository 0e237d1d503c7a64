#!/usr/bin/env bash
# Gets the benchmarks ready: installs the Debian packages they need when missing (the build's own,
# plus simdjson and RapidJSON, benchmark-only, for compare_bench; valgrind, GNU time, curl and
# openssl for the scripts), configures the release preset (so that newly installed libraries are
# found) and builds the benchmark programs and issue-report. The other scripts here run it first.
#   bench/setup.sh
set -euo pipefail
# shellcheck source=tools/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/common.sh"

bench_packages=(libsimdjson-dev rapidjson-dev valgrind time curl binutils)
install_missing "${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}" >&2
cd "$repo_root"
cmake --preset release >/dev/null
cmake --build --preset release --target issue-report decode_bench decode_once make_answer \
  compare_bench render_bench bare_get cold_ours cold_simdjson >&2
