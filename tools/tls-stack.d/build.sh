# shellcheck shell=bash disable=SC2154  # variables of tools/tls-stack, which sources this file
# The recipe of the static TLS stack: how tools/tls-stack builds zlib, OpenSSL, nghttp2 and curl
# from their unpacked Debian sources (tree_of) into the prefix, for the target, and checks the
# result. The stack's cache key is a digest of this folder, tools/stack.pins and the cross
# toolchain file, so that everything the build reads is in it and nothing else is.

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

# The Windows floor (the API of Windows 8 and no later) as the cross toolchain file sets it for
# the program.
windows_api() {
  sed -n 's/^set(ISSUE_REPORT_WINDOWS_API "\(.*\)")$/\1/p' "$repo_root/cmake/mingw-w64-x86_64.cmake"
}

if [[ $target == windows ]]; then
  host=x86_64-w64-mingw32
  cc=$host-gcc-posix
  # The resolver's threads and the clock come from Windows itself. The stack protector needs
  # GCC's libssp at link time, which the compiler driver adds when the flag is given there too.
  cflags="-O2 -fstack-protector-strong $(windows_api) -ffunction-sections -fdata-sections"
  [[ $cflags == *-D_WIN32_WINNT=* ]] || { echo "no Windows floor in the toolchain file" >&2; exit 1; }
else
  host=""
  cc=gcc
  cflags="-O2 -fPIC -fstack-protector-strong -D_FORTIFY_SOURCE=2 -ffunction-sections -fdata-sections"
fi

# Each library is stamped with the date of its Debian changelog rather than the build's.
changelog_date() { dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp; }

build_zlib() {
  cd "${tree_of[zlib]}" || return
  # -O3, zlib's own default: inflating takes a quarter fewer instructions than at -O2.
  SOURCE_DATE_EPOCH=$(changelog_date .) CHOST=$host CC=$cc CFLAGS="${cflags/-O2/-O3}" \
    ./configure --static --prefix="$prefix" --libdir="$prefix/lib"
  make -j"$jobs" libz.a
  make install
}

# OpenSSL's libraries only: no shared libraries, tests, loadable modules, engines, legacy
# provider or automatic reading of its configuration file. What TLS 1.2 and 1.3 with today's
# certificates do not use is left out: SSL 3, TLS 1.0 and 1.1, DTLS and QUIC, old and national
# ciphers and digests, binary curves, DSA, the post-quantum signatures, CMS, OCSP, time stamps,
# certificate transparency, SRP, SRTP, CMP and OpenSSL's HTTP client, CMAC, pre-shared keys
# (which need a callback we never set), the deprecated TLS curves and the TLS 1.3 suites without
# encryption: each fewer algorithm is one that SSL_CTX_new no longer fetches. ML-KEM stays for the
# hybrid key share. Our patch openssl-lazy-error-strings.patch loads the error strings at their
# first lookup instead of at start-up: only a failure's message needs them. Its directories are
# set on make's command line: Debian's on Linux; on Windows a folder only an administrator writes,
# for the default under the build prefix (Configure takes a "C:/" path for a relative one) is a
# path any user can make, though nothing here reads them.
openssl_trim=(no-shared no-tests no-module no-engine no-legacy no-autoload-config no-docs
  no-ssl3 no-ssl3-method no-tls1 no-tls1-method no-tls1_1 no-tls1_1-method no-dtls no-quic
  no-srp no-srtp no-sctp no-ct no-ocsp no-cms no-ts no-cmp no-http no-nextprotoneg no-rfc3779
  no-ec2m no-sm2 no-sm3 no-sm4 no-gost no-idea no-seed no-rc2 no-rc4 no-rc5 no-md2 no-md4
  no-mdc2 no-rmd160 no-whirlpool no-bf no-cast no-camellia no-aria no-des no-dsa no-siphash
  no-siv no-ocb no-scrypt no-argon2 no-blake2 no-ml-dsa no-slh-dsa no-async no-filenames
  no-uplink no-ssl-trace no-unit-test no-weak-ssl-ciphers no-comp no-zlib
  no-cmac no-psk no-tls-deprecated-ec no-integrity-only-ciphers)
build_openssl() {
  local dirs
  if [[ $target == windows ]]; then
    local windows_dir="C:/Program Files/Common Files/SSL"
    dirs=(OPENSSLDIR="$windows_dir" ENGINESDIR="$windows_dir/engines-3"
      MODULESDIR="$windows_dir/ossl-modules")
    set -- mingw64 --cross-compile-prefix=$host-
  else
    local multiarch=/usr/lib/x86_64-linux-gnu
    dirs=(OPENSSLDIR=/usr/lib/ssl ENGINESDIR="$multiarch/engines-3"
      MODULESDIR="$multiarch/ossl-modules")
    set -- linux-x86_64
  fi
  cd "${tree_of[openssl]}" || return
  local own
  for own in "$repo_root"/tools/tls-stack.d/openssl-*.patch; do
    patch -p1 -s <"$own"
  done
  # shellcheck disable=SC2086  # the flags are words
  SOURCE_DATE_EPOCH=$(changelog_date .) ./Configure "$@" "${openssl_trim[@]}" \
    --prefix="$prefix" --libdir=lib $cflags
  make -j"$jobs" build_libs "${dirs[@]}"
  make install_dev "${dirs[@]}"
}

# The library alone, static, with nghttp2's CMake build. For Windows, the posix thread model's
# clock_gettime is kept out: with GetTickCount64 there too, nghttp2 calls a function that only its
# fallback defines. GetTickCount64 is the monotonic clock it takes then.
build_nghttp2() {
  local cross=()
  if [[ $target == windows ]]; then
    cross=(-DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" -DHAVE_CLOCK_GETTIME=0)
  fi
  cmake -S "${tree_of[nghttp2]}" -B "${tree_of[nghttp2]}/build" "${cross[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DENABLE_LIB_ONLY=ON -DBUILD_STATIC_LIBS=ON -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_DOC=OFF -DBUILD_TESTING=OFF
  cmake --build "${tree_of[nghttp2]}/build" -j"$jobs"
  cmake --install "${tree_of[nghttp2]}/build"
}

# Debian's patches to curl are its fixes and its build's own; the one that makes the GnuTLS
# flavour is undone (Debian builds its OpenSSL flavour without it), and ours for curl
# (curl-*.patch) are applied: no TLS keys written to a file the environment names, and a status
# line with more blanks before its code read as one with a single space, as curl did before 8.
# The other patches touch the build files only for what is left out here, so the shipped
# configure serves.
patch_curl() {
  local tree=${tree_of[curl]} own
  patch -d "$tree" -R -p1 -s <"$tree/debian/patches/ZZZgnutls-build.patch"
  for own in "$repo_root"/tools/tls-stack.d/curl-*.patch; do
    patch -d "$tree" -p1 -s <"$own"
  done
}

# The features of curl_feature_options; every library from the prefix, never the build machine's.
# On Linux the roots are the system's files (the program points at them itself); on Windows curl
# has none: the program hands the verification to Windows' chain engine, unless it is given a
# file or folder.
configure_curl() {
  local roots
  if [[ $target == windows ]]; then
    roots=(--host="$host" --without-ca-bundle --without-ca-path)
  else
    roots=(--with-ca-bundle=/etc/ssl/certs/ca-certificates.crt --with-ca-path=/etc/ssl/certs)
  fi
  cd "${tree_of[curl]}" || return
  # The patched build files must not look newer than what was made from them: nothing here
  # regenerates them.
  find . -exec touch -h -r configure {} +
  SOURCE_DATE_EPOCH=$(changelog_date .) PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" ./configure \
    --prefix="$prefix" --with-pic --with-openssl="$prefix" --with-nghttp2="$prefix" \
    --with-zlib="$prefix" "${roots[@]}" "${curl_feature_options[@]}" \
    CC=$cc CFLAGS="$cflags" CPPFLAGS="-DNGHTTP2_STATICLIB" LIBS="${curl_libs:-}"
}
# The library alone: not the copy that curl's own unit tests link, which its build makes too.
build_curl() {
  cd "${tree_of[curl]}" || return
  make -C lib -j"$jobs" noinst_LTLIBRARIES=
  make -C lib install noinst_LTLIBRARIES=
  make -C include install
}

# The licence texts that a binary built on the stack ships: each upstream's licence, then
# Debian's copyright file of the source package, named after the component in the pins.
copy_licenses() {
  local component file
  mkdir -p "$prefix/licenses"
  for component in openssl curl nghttp2 zlib; do
    case $component in
    openssl) file=LICENSE.txt ;;
    zlib) file=LICENSE ;;
    *) file=COPYING ;;
    esac
    {
      cat "${tree_of[$component]}/$file"
      printf '\n\n----- debian/copyright of %s %s -----\n\n' "${source_of[$component]}" \
        "${debian_version_of[$component]}"
      cat "${tree_of[$component]}/debian/copyright"
    } >"$prefix/licenses/$component.txt"
  done
}

# Links a small program against the prefix and runs it (the .exe under wine, in a wine prefix of
# its own that is thrown away after): it prints curl's version line, which must name the pinned
# versions of curl, OpenSSL, zlib and nghttp2.
check_versions() {
  local dir status=0 line want
  dir=$(mktemp -d)
  # shellcheck disable=SC2086  # the flags are words
  if [[ $target == windows ]]; then
    $cc -static $cflags -DCURL_STATICLIB -I"$prefix/include" -o "$dir/probe.exe" \
      "$repo_root/tools/tls-stack.d/probe.c" "$prefix"/lib/{libcurl,libnghttp2,libssl,libcrypto,libz}.a \
      $curl_libs
    "$repo_root/tools/wine-exec" "$dir/wine" "$dir/probe.exe" </dev/null >"$dir/out" || status=$?
    WINEPREFIX=$dir/wine wineserver -k 2>/dev/null || true
  else
    $cc -O2 -DCURL_STATICLIB -I"$prefix/include" -o "$dir/probe" "$repo_root/tools/tls-stack.d/probe.c" \
      "$prefix"/lib/{libcurl,libnghttp2,libssl,libcrypto,libz}.a $curl_libs
    "$dir/probe" >"$dir/out" || status=$?
  fi
  line=$(tr -d '\r' <"$dir/out")
  rm -rf "$dir"
  echo "$line" >"$prefix/probe.txt"
  say "probe: $line"
  ((status == 0)) || return "$status"
  for want in "libcurl/${upstream_of[curl]}" "OpenSSL/${upstream_of[openssl]}" \
    "zlib/${upstream_of[zlib]}" "nghttp2/${upstream_of[nghttp2]}"; do
    [[ " $line " == *" $want "* ]] || { say "the probe does not report $want"; return 1; }
  done
}

# The Windows system libraries of windows-system-libraries, as linker flags.
windows_system_libraries() {
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/^/-l/' \
    "$repo_root/tools/tls-stack.d/windows-system-libraries" | tr '\n' ' '
}

# Builds the whole stack into the prefix, the logs going to LOGS, and checks it.
build_stack() {
  local logs=$1
  patch_curl
  # What the static OpenSSL needs beside itself, which curl's configure would not take from its
  # pkg-config files' private libraries: on Windows its certificate-store loader links crypt32.
  if [[ $target == linux ]]; then
    curl_libs="-pthread -ldl"
  else
    curl_libs=$(windows_system_libraries)
  fi
  say "building zlib ${upstream_of[zlib]} into $prefix (log: $logs/zlib.log)"
  run_logged "$logs/zlib.log" build_zlib
  say "building OpenSSL ${upstream_of[openssl]} (log: $logs/openssl.log)"
  run_logged "$logs/openssl.log" build_openssl
  say "building nghttp2 ${upstream_of[nghttp2]} (log: $logs/nghttp2.log)"
  run_logged "$logs/nghttp2.log" build_nghttp2
  say "configuring and building curl ${upstream_of[curl]} (logs: $logs/curl-*.log)"
  run_logged "$logs/curl-configure.log" configure_curl
  run_logged "$logs/curl-build.log" build_curl
  grep -E '^  (SSL|ZLIB|HTTP2|IPv6|Protocols|Features|Proxy|Cookies|Alt-svc|HSTS|netrc|CA)' \
    "$logs/curl-configure.log" >"$prefix/features.txt" || true
  copy_licenses
  check_versions
}
