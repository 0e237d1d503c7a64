# shellcheck shell=bash disable=SC2034,SC2154  # variables of the scripts that source this file
# Shared by tools/tls-stack and tools/stack-update: the pins of tools/stack.pins, and Debian 13's
# source packages through a private apt configuration. Its deb-src entries are the mirrors of the
# machine's own apt sources with every Debian 13 suite (trixie, trixie-updates, trixie-security),
# whether or not the machine lists a security suite itself; the machine's apt sources are left as
# they are. apt checks each file against the digests of the signed index. Source it after
# tools/common.sh; set cache_root first.

pins_file=$repo_root/tools/stack.pins
stack_components=(openssl curl nghttp2 zlib)

# The pins: component -> Debian source, Debian version, upstream version, licence.
declare -A source_of debian_version_of upstream_of licence_of
read_pins() {
  local component source version upstream licence
  while read -r component source version upstream licence; do
    source_of[$component]=$source
    debian_version_of[$component]=$version
    upstream_of[$component]=$upstream
    licence_of[$component]=$licence
  done < <(grep -vE '^\s*(#|$)' "$pins_file")
  for component in "${stack_components[@]}"; do
    [[ -n ${source_of[$component]:-} ]] || { say "no pin for $component in $pins_file"; exit 1; }
  done
}

# The URIs of the machine's deb entries, one a line (sources.list and deb822 .sources files).
machine_mirrors() {
  local file line
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    local types="" uris=""
    while IFS= read -r line; do
      case $line in
      Types:*) types=${line#Types:} ;;
      URIs:*) uris=${line#URIs:} ;;
      "")
        # shellcheck disable=SC2086  # the URIs are words
        [[ " $types " == *" deb "* ]] && printf '%s\n' $uris
        types="" uris=""
        ;;
      esac
    done < <(cat "$file" && echo)
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    # "deb [options] URI suite...": the URI is the first word after the options.
    sed -E -n 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' "$file"
  done
}

# The deb-src lines of Debian 13: trixie and trixie-updates from each Debian mirror of the machine,
# trixie-security from each security mirror, and from the security archive beside each Debian
# mirror (.../debian-security next to .../debian), for a machine that lists none.
write_trixie_sources() {
  local uri
  machine_mirrors | sed 's:/*$::' | sort -u | while read -r uri; do
    case $uri in
    *-security) echo "deb-src $uri trixie-security main" ;;
    */debian)
      echo "deb-src $uri trixie main"
      echo "deb-src $uri trixie-updates main"
      echo "deb-src $uri-security trixie-security main"
      ;;
    esac
  done | sort -u
}

apt_dir=$cache_root/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")

# Writes the private apt configuration; fails when the machine names no Debian mirror.
prepare_sources() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  write_trixie_sources >"$apt_dir/sources.list"
  if [[ ! -s $apt_dir/sources.list ]]; then
    say "the machine's apt sources name no Debian mirror (a URI ending in /debian) to read" \
      "Debian 13's sources from"
    exit 1
  fi
}

# Reads the source index anew, one script at a time. Fails, with the end of apt's log, when a
# mirror cannot be read.
update_source_index() {
  say "reading the source index of $(sed 's/^deb-src //' "$apt_dir/sources.list" | tr '\n' ';')"
  if flock "$apt_dir/index.lock" apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 &&
    ! grep -qE '^(E: |W: (Failed to fetch|Some index files failed))' "$apt_dir/update.log"; then
    touch "$apt_dir/updated"
    return 0
  fi
  grep -E '^(W|E|Err):? ' "$apt_dir/update.log" | tail -n 10 >&2 || tail -n 10 "$apt_dir/update.log" >&2
  return 1
}

# The versions of a source package in the index, one a line.
listed_versions() {
  apt-cache "${apt_options[@]}" showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -u
}

# The series of a Debian version: its upstream version's first two numbers (3.5 of 3.5.7-1~deb13u2,
# 1.3 of 1:1.3.dfsg+really1.3.1-1).
series_of() {
  cut -d. -f1-2 <<<"$(upstream_version_of "$1")"
}
# The upstream version of a Debian version: no epoch, no Debian revision, and for a repacked
# tarball the version after "really" (1.3.1 of 1:1.3.dfsg+really1.3.1-1+deb13u1).
upstream_version_of() {
  local upstream=${1#*:}
  upstream=${upstream%-*}
  echo "${upstream##*really}"
}

# The files of a source version as apt would fetch them: "URL name size SHA256:hash", one a line.
source_files() {
  apt-get "${apt_options[@]}" -q --print-uris source "$1=$2" 2>/dev/null |
    sed -n "s/^'\([^']*\)' \([^ ]*\) \([0-9]*\) \(.*\)$/\1 \2 \3 \4/p"
}

# Fetches the file NAME of a source version into DIR, checked against the index's digest.
download_source_file() {
  local package=$1 version=$2 name=$3 dir=$4 url file size hash
  while read -r url file size hash; do
    [[ $file == "$name" ]] || continue
    /usr/lib/apt/apt-helper "${apt_options[@]}" download-file "$url" "$dir/$file" "$hash" \
      >/dev/null 2>&1
    return
  done < <(source_files "$package" "$version")
  return 1
}

# The proxy that apt is set to use for http, for the requests made here without apt.
apt_http_proxy() {
  local Acquire__http__Proxy=""
  eval "$(apt-config shell Acquire__http__Proxy Acquire::http::Proxy)"
  echo "$Acquire__http__Proxy"
}

# Whether the mirror serves every file of a source version, each at the size the index gives (a
# HEAD request each: the orig tarballs are large).
served_whole() {
  local url file size hash length proxy count=0
  proxy=$(apt_http_proxy)
  while read -r url file size hash; do
    count=$((count + 1))
    length=$(curl -fsSI --max-time 60 ${proxy:+--proxy "$proxy"} "$url" 2>/dev/null |
      tr -d '\r' | sed -n 's/^[Cc]ontent-[Ll]ength: *//p' | tail -n 1) || return 1
    [[ $length == "$size" ]] || return 1
  done < <(source_files "$1" "$2")
  ((count > 0))
}

# The CVE names of the entries of a Debian changelog for revisions after PINNED, one a line, in
# order. The pin's own entry, and those before it, are left out, also when the changelog skips the
# pin's version.
changelog_cves() {
  local changelog=$1 pinned=$2 version line
  awk '
    /^[^ \t]/ { if (match($0, /\(([^)]*)\)/)) version = substr($0, RSTART + 1, RLENGTH - 2) }
    version != "" { print version, $0 }
  ' "$changelog" | while read -r version line; do
    if dpkg --compare-versions "$version" gt "$pinned"; then echo "$line"; fi
  done | { grep -oE 'CVE-[0-9]{4}-[0-9]{4,}' || true; } | sort -u -V
}
