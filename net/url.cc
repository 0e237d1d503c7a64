/*
 * Splits and checks the two kinds of URL a request can be made for. parseRequestURL keeps the path
 * and query as the caller wrote them and refuses what it cannot take, while resolveLocation
 * resolves a redirect against its base and rebuilds the URL through urlOf, escaping as it goes.
 * Both read host and port through parseAuthority, which builds on splitAuthority and readPort, so
 * the same hosts and ports pass in either. Failures differ: parseRequestURL's name the quoted URL,
 * resolveLocation's give the cause alone.
 */
#include "net/url.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/case_rule.h"
#include "base/quote.h"
#include "base/url_escape.h"
#include "net/ip_address.h"
#include "net/url_reference.h"

namespace net {
namespace {

constexpr std::string_view kMalformed = "malformed URL";

bool isSchemeByte(char c) {
  return base::isLetter(c) || base::isDigit(c) || c == '+' || c == '-' || c == '.';
}

// The bytes of a host name: unreserved and sub-delimiters, and "%" for its escapes.
bool isHostByte(char c) {
  constexpr std::string_view kMarks = "-._~!$&'()*+,;=%";
  return base::isLetter(c) || base::isDigit(c) || kMarks.find(c) != std::string_view::npos;
}

bool isHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), isHostByte);
}

bool isIPv6Address(std::string_view host) {
  const std::optional<IpAddress> address = readIpAddress(host);
  return address && !address->v4;
}

std::uint16_t defaultPort(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return 0;
}

base::Error parseError(std::string_view url, std::string_view cause) {
  return base::Error{"parse " + base::quote(url) + ": " + std::string(cause)};
}

// The checks of the request URL's bytes: the escapes of its fragment, and no control byte in
// what is sent.
base::Result<void> checkRequestBytes(std::string_view url) {
  const std::size_t hash = url.find('#');
  if (hash != std::string_view::npos) {
    const std::string_view bad = base::firstMalformedEscape(url.substr(hash + 1));
    if (!bad.empty()) return parseError(url, "invalid URL escape " + base::quote(bad));
  }
  // Without a "#", `hash` is npos and substr takes the whole text. The fragment is not tested for
  // control bytes.
  const std::string_view sent = url.substr(0, hash);
  if (std::any_of(sent.begin(), sent.end(), base::isControl)) {
    return parseError(sent, "invalid control character in URL");
  }
  return {};
}

// Appends `text` with every byte that cannot go out as it is written as "%" and two hex digits.
void appendEscaped(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  for (const char c : text) {
    // A plain char may be signed; through unsigned char the bytes from 0x80 up stay positive, as
    // the range test and the index into kHex need.
    const unsigned byte = static_cast<unsigned char>(c);
    // "%" passes through, so escapes already written are not escaped twice: "a b%20" goes out as
    // "a%20b%20".
    if (byte <= 0x20 || byte >= 0x7F) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4U]);
      out.push_back(kHex[byte & 0xFU]);
    } else {
      out.push_back(c);
    }
  }
}

std::string originOf(std::string_view scheme, const Authority& authority) {
  std::string origin(scheme);
  origin.append("://");
  // Only an IPv6 host can hold a ":" here, since isHostByte takes none, so the colon alone tells
  // that the brackets parseAuthority dropped must come back.
  const bool v6 = authority.host.find(':') != std::string::npos;
  if (v6) origin.push_back('[');
  origin.append(authority.host);
  if (v6) origin.push_back(']');
  if (authority.port) origin.append(":").append(std::to_string(*authority.port));
  return origin;
}

// Returns the URL that the parts of a resolved reference name; nullopt when it has no sound
// authority.
std::optional<Url> urlOf(std::string scheme, const ReferenceParts& parts) {
  const std::optional<Authority> authority =
      parts.authority ? parseAuthority(*parts.authority) : std::nullopt;
  if (!authority) return std::nullopt;
  Url url;
  url.origin = originOf(scheme, *authority);
  url.host = authority->host;
  url.port = authority->port.value_or(defaultPort(scheme));
  // Moved only now: originOf and defaultPort above still read the scheme.
  url.scheme = std::move(scheme);
  // An empty path still goes out as "/", so a query alone gives "/?q".
  if (parts.path.empty()) url.target.push_back('/');
  appendEscaped(url.target, parts.path);
  if (parts.query) appendEscaped(url.target.append("?"), *parts.query);
  url.text = url.origin + url.target;
  url.has_fragment = parts.fragment.has_value();
  if (parts.fragment) appendEscaped(url.text.append("#"), *parts.fragment);
  return url;
}

}  // namespace

std::string_view Url::withoutFragment() const {
  return std::string_view{text}.substr(0, text.find('#'));
}

bool hasControlOrBlank(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || base::isControl(c); });
}

std::optional<std::string> schemeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  // The colon tests come first so that an empty text, which has no colon, never reaches front().
  if (colon == 0 || colon == std::string_view::npos || !base::isLetter(text.front()) ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeByte)) {
    return std::nullopt;
  }
  return base::lowerAscii(text.substr(0, colon));
}

std::optional<AuthorityText> splitAuthority(std::string_view text) {
  // Searching from the end leaves no "@" in the host, so "a@b@h:1" names the host "h".
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    text.remove_prefix(at + 1);
  }
  if (!text.starts_with('[')) {
    // An IPv6 address without brackets splits at its last colon too: "::1" gives host ":" and port
    // "1", and parseAuthority then refuses the host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return AuthorityText{text, {}, false};
    return AuthorityText{text.substr(0, colon), text.substr(colon + 1), false};
  }
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view after = text.substr(close + 1);
  if (!after.empty() && after.front() != ':') return std::nullopt;
  // For "[::1]:8080" `close` is 4: the host is the 3 bytes from index 1, and the port is what
  // follows the colon.
  return AuthorityText{text.substr(1, close - 1), after.empty() ? after : after.substr(1), true};
}

std::optional<std::uint16_t> readPort(std::string_view text) {
  // Five digits bound the value to 99999, so the sum below cannot overflow. Leading zeros count as
  // digits: "00080" is 80, "000080" is refused.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), base::isDigit)) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<Authority> parseAuthority(std::string_view text) {
  const std::optional<AuthorityText> parts = splitAuthority(text);
  if (!parts) return std::nullopt;
  if (!(parts->bracketed ? isIPv6Address(parts->host) : isHostName(parts->host))) {
    return std::nullopt;
  }
  Authority authority{std::string(parts->host), std::nullopt};
  // An empty port, as in "h:", counts as none written and leaves the default to the caller.
  if (!parts->port.empty()) {
    authority.port = readPort(parts->port);
    if (!authority.port) return std::nullopt;
  }
  return authority;
}

base::Result<Url> parseRequestURL(std::string_view url) {
  if (base::Result<void> checked = checkRequestBytes(url); !checked) return checked.error();
  const std::string_view sent = url.substr(0, url.find('#'));
  std::optional<std::string> scheme = schemeOf(sent);
  if (!scheme || !sent.substr(scheme->size()).starts_with("://")) {
    return parseError(url, kMalformed);
  }
  // The path begins at the first "/" after "scheme://"; the query at the first "?".
  const std::size_t authority_begin = scheme->size() + 3;
  const std::size_t path = sent.find('/', authority_begin);
  const std::size_t origin_end = std::min({path, sent.find('?'), sent.size()});
  std::optional<Authority> authority =
      parseAuthority(sent.substr(authority_begin, origin_end - authority_begin));
  if (!authority) return parseError(url, kMalformed);
  Url parsed;
  parsed.text = std::string(url);
  parsed.port = authority->port.value_or(defaultPort(*scheme));
  parsed.scheme = std::move(*scheme);
  parsed.host = std::move(authority->host);
  parsed.origin = std::string(sent.substr(0, origin_end));
  // They differ when no path was written, even if a "/" was found inside the query: the example
  // above gets the target "/?q=a/b".
  if (origin_end != path) parsed.target.push_back('/');
  parsed.target.append(sent.substr(origin_end));
  parsed.has_fragment = sent.size() != url.size();
  return parsed;
}

base::Result<Url> resolveLocation(const Url& base, std::string_view location) {
  // A blank or control byte in the path or query is escaped; in the authority, user info
  // included, it leaves no telling which host the server meant.
  const ReferenceParts written = splitReference(location);
  if (written.authority && hasControlOrBlank(*written.authority)) {
    return base::Error{std::string(kMalformed)};
  }
  const std::optional<std::string> resolved = resolveReference(base.text, location);
  if (!resolved) return base::Error{std::string(kMalformed)};
  std::optional<std::string> scheme = schemeOf(*resolved);
  if (!scheme || (*scheme != "https" && *scheme != "http")) {
    return base::Error{"not an http or https URL"};
  }
  // The parts are views into `*resolved`, which outlives the call; urlOf copies them into strings
  // of its own.
  std::optional<Url> url = urlOf(std::move(*scheme), splitReference(*resolved));
  if (!url) return base::Error{std::string(kMalformed)};
  return std::move(*url);
}

std::string refererOf(const Url& previous, const Url& next) {
  if (previous.scheme == "https" && next.scheme == "http") return {};
  return std::string(previous.withoutFragment());
}

}  // namespace net
