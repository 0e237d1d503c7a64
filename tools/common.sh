# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this file
# Shared by the scripts in tools/: the repository root, the Debian packages that a build needs, and
# installing whichever of a list of packages are missing. Source it; it is not run on its own.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)

# What building the program needs: Ninja, pkg-config, and libcurl and zlib for the HTTPS client.
build_packages=(ninja-build pkg-config libcurl4-openssl-dev zlib1g-dev)
# What building and running the tests and benchmarks needs besides: GoogleTest and GoogleMock,
# Google Benchmark, and openssl, with which the stand-in service makes its certificates.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev openssl)
# The Windows build (tools/windows, tools/package): the mingw-w64 cross compiler (posix threads)
# with its binutils, zlib built for it, GoogleTest's sources, wine to run the programs, and the
# stand-in's openssl for the tests under wine.
windows_packages=(ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev googletest wine wine64 openssl)
# What tools/package needs besides the builds' packages: dpkg-shlibdeps (dpkg-dev), which cpack's
# Debian generator runs and which needs file(1); node, which writes the bills of materials and
# the zip; and lintian, which checks the Debian package.
package_packages=(dpkg-dev file nodejs lintian)
# What tools/stack-update needs: dpkg-parsechangelog (dpkg-dev), xz for the Debian tarballs, and
# curl to ask the mirror for the sizes of the files.
stack_update_packages=(dpkg-dev xz-utils curl)
# What tools/tls-stack needs to build the static TLS stack from Debian's source packages: dpkg-source
# (dpkg-dev), a C compiler, make and perl for OpenSSL's Configure, CMake for nghttp2, curl to ask
# the mirror for the sizes of the files; for Windows also the mingw-w64 cross compiler (posix
# threads) and wine to run the check.
tls_stack_packages=(dpkg-dev gcc make perl cmake pkg-config curl xz-utils)
tls_stack_windows_packages=(g++-mingw-w64-x86-64-posix wine wine64)

# Installs those of the given Debian packages that are not installed yet. Does nothing (and says so)
# on a machine without dpkg, where the packages are the developer's own business.
install_missing() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "tools: no dpkg-query here; not checking for packages: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != ii* ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]})) || return 0

  local as_root=()
  if [[ $(id -u) != 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "tools: missing packages ${missing[*]}, and neither root nor sudo to install them" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  echo "tools: installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# Runs a command (a function too) with its output going to LOG; when it fails, shows the end of
# the log and fails. The command runs as a job of its own so that set -e holds inside a function,
# which it would not on the left of ||.
run_logged() {
  local log=$1 status=0
  shift
  "$@" >"$log" 2>&1 &
  wait $! || status=$?
  if ((status)); then
    tail -n 30 "$log" >&2
    return "$status"
  fi
}
