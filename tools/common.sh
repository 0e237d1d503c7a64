# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this file
# Shared by the scripts in tools/: the repository root, the Debian packages that a build needs, and
# installing whichever of a list of packages are missing. Source it; it is not run on its own.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)

# What every preset's configure and build needs: Ninja, GoogleTest and GoogleMock for the tests,
# Google Benchmark for bench/, pkg-config, and libcurl for the HTTPS client.
build_packages=(ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev zlib1g-dev)
# What running the tests needs besides: the stand-in service makes its certificates with openssl.
test_packages=(openssl)
# What tools/tls-stack needs to build the static TLS stack from Debian's source packages: dpkg-source
# (dpkg-dev), a C compiler, make and perl for OpenSSL's Configure, CMake for nghttp2; for Windows
# also the mingw-w64 cross compiler (posix threads) and wine to run the check.
tls_stack_packages=(dpkg-dev gcc make perl cmake pkg-config)
tls_stack_windows_packages=(g++-mingw-w64-x86-64-posix wine wine64)

# The libcurl features that both the Linux and the Windows build have: HTTP and HTTPS over OpenSSL
# with nghttp2 and zlib, HTTP and SOCKS proxies, IPv6, the threaded resolver; nothing that reads
# files or the environment on its own beyond the CA store. OpenSSL's configuration file is not read
# either: it holds no TLS settings on Debian, and reading it was 4% of a run's instructions.
curl_feature_options=(
  --disable-shared --enable-static
  --disable-dependency-tracking --disable-silent-rules
  --without-ca-fallback
  --enable-http --enable-proxy --enable-ipv6 --enable-threaded-resolver --enable-socketpair
  --enable-http-auth --enable-verbose --enable-symbol-hiding --disable-versioned-symbols
  --disable-ftp --disable-file --disable-ldap --disable-ldaps --disable-rtsp --disable-dict
  --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp
  --disable-gopher --disable-mqtt --disable-websockets
  --disable-cookies --disable-alt-svc --disable-hsts --disable-netrc --disable-doh
  --disable-mime --disable-dateparse --disable-digest-auth --disable-kerberos-auth
  --disable-negotiate-auth --disable-aws --disable-ntlm --disable-ipfs
  --disable-tls-srp --disable-unix-sockets --disable-get-easy-options --disable-headers-api
  --disable-progress-meter --disable-dnsshuffle --disable-manual --disable-libcurl-option
  --disable-sspi --disable-ares --disable-ech --disable-debug --disable-curldebug
  --disable-openssl-auto-load-config
  --without-brotli --without-zstd --without-libpsl --without-libidn2 --without-librtmp
  --without-libssh2 --without-libssh --without-wolfssh --without-libgsasl --without-gssapi
  --without-ngtcp2 --without-nghttp3 --without-quiche --without-msh3
  --without-zsh-functions-dir --without-fish-functions-dir
)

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

# The deb-src lines: every URI and suite of the machine's deb entries, "main" only.
write_deb_src_list() {
  local file line uris=() suites=()
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    while IFS= read -r line; do
      case $line in
      URIs:*) read -ra uris <<<"${line#URIs:}" ;;
      Suites:*) read -ra suites <<<"${line#Suites:}" ;;
      "")
        print_deb_src_lines
        uris=() suites=()
        ;;
      esac
    done < <(cat "$file" && echo)
  done
  if [[ -f /etc/apt/sources.list ]]; then
    awk '$1 == "deb" { $1 = "deb-src"; print }' /etc/apt/sources.list
  fi
}
print_deb_src_lines() {
  local uri suite
  for uri in "${uris[@]}"; do
    for suite in "${suites[@]}"; do echo "deb-src $uri $suite main"; done
  done
}
