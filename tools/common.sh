# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this file
# Shared by the scripts in tools/: the repository root, the Debian packages that a build needs, and
# installing whichever of a list of packages are missing. Source it; it is not run on its own.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)

# What every preset's configure and build needs: Ninja, GoogleTest and GoogleMock for the tests,
# Google Benchmark for bench/, pkg-config, and libcurl for the HTTPS client.
build_packages=(ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev zlib1g-dev)
# What running the tests needs besides: the stand-in service makes its certificates with openssl.
test_packages=(openssl)
# What tools/static-curl needs: dpkg-source to unpack curl's source, a C compiler, and the static
# libraries that the self-contained build links.
static_curl_packages=(dpkg-dev gcc pkg-config libssl-dev libnghttp2-dev zlib1g-dev libcurl4-openssl-dev)
# The Windows build (tools/windows): the mingw-w64 cross compiler (posix threads), zlib built for
# it, GoogleTest's sources, and wine to run the programs.
windows_packages=(ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
  openssl)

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
