#include "net/proxy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "base/ascii.h"
#include "base/case_rule.h"
#include "base/comma_list.h"
#include "base/url_escape.h"
#include "net/ip_address.h"
#include "net/url.h"

namespace net {
namespace {

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\n\r\f\v");
  return text.substr(first, last - first + 1);
}

// ---- Reading a proxy value as a URL.

// Returns whether the authority at the start of `rest` (after "//") has a sound port, and a
// closing bracket where an IPv6 address opens one. Its host is not judged: a proxy value is
// handed on as it is written.
bool isSoundAuthority(std::string_view rest) {
  const std::optional<AuthorityText> authority =
      splitAuthority(rest.substr(0, rest.find_first_of("/?#")));
  return authority && (authority->port.empty() || readPort(authority->port));
}

bool isProxyScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "socks5";
}

// Returns whether `value` names a proxy by a scheme of its own, with a sound authority if any.
bool hasProxyScheme(std::string_view value) {
  const std::optional<std::string> scheme = schemeOf(value);
  if (!scheme || !isProxyScheme(*scheme)) return false;
  const std::string_view rest = value.substr(scheme->size() + 1);
  return !rest.starts_with("//") || isSoundAuthority(rest.substr(2));
}

// Returns the proxy URL that `value` names, or an empty text when it names none: a value without
// a proxy scheme of its own is read again as the authority of an http URL.
std::string proxyURL(std::string_view value) {
  if (value.empty() || hasControlOrBlank(value) || !base::firstMalformedEscape(value).empty()) {
    return {};
  }
  if (hasProxyScheme(value)) return std::string(value);
  if (isSoundAuthority(value)) return "http://" + std::string(value);
  return {};
}

// ---- Addresses.

// 127.0.0.0/8 written either way (as IPv4, or IPv4-mapped as ::ffff:127.0.0.1), and ::1.
bool isLoopback(const IpAddress& address) {
  static constexpr std::array<unsigned char, 12> kMappedPrefix = {0, 0, 0, 0, 0,    0,
                                                                  0, 0, 0, 0, 0xFF, 0xFF};
  if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin())) {
    return address.bytes[12] == 127;
  }
  static constexpr std::array<unsigned char, 16> kV6Loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 0, 1};
  return address.bytes == kV6Loopback;
}

bool inRange(const IpAddress& address, const IpAddress& network, unsigned prefix_bits) {
  for (unsigned bit = 0; bit < prefix_bits; ++bit) {
    const unsigned mask = 0x80U >> (bit % 8);
    if ((address.bytes[bit / 8] & mask) != (network.bytes[bit / 8] & mask)) return false;
  }
  return true;
}

// ---- NO_PROXY entries.

// Splits "name:port", "[v6]:port", "v6" into host and port text.
void splitHostPort(std::string_view entry, std::string_view& host, std::string_view& port) {
  host = entry;
  port = {};
  if (!entry.empty() && entry.front() == '[') {
    const std::size_t close = entry.find(']');
    if (close == std::string_view::npos) return;
    host = entry.substr(1, close - 1);
    if (entry.substr(close + 1, 1) == ":") port = entry.substr(close + 2);
    return;
  }
  const std::size_t colon = entry.find(':');
  if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
    host = entry.substr(0, colon);
    port = entry.substr(colon + 1);
  }
}

bool portMatches(std::string_view entry_port, std::uint16_t port) {
  return entry_port.empty() || entry_port == std::to_string(port);
}

bool rangeMatches(std::string_view entry, const std::optional<IpAddress>& host) {
  const std::size_t slash = entry.find('/');
  const std::optional<IpAddress> network = readIpAddress(entry.substr(0, slash));
  const std::string_view bits_text = entry.substr(slash + 1);
  if (!network || !host || bits_text.empty() || bits_text.size() > 3 ||
      !std::all_of(bits_text.begin(), bits_text.end(), base::isDigit)) {
    return false;
  }
  unsigned bits = static_cast<unsigned>(std::atoi(std::string(bits_text).c_str()));
  if (bits > (network->v4 ? 32U : 128U)) return false;
  if (network->v4) bits += 96;  // past the IPv4-mapped prefix
  return network->v4 == host->v4 && inRange(*host, *network, bits);
}

bool nameMatches(std::string_view entry_name, std::string_view host) {
  if (entry_name.substr(0, 2) == "*.") entry_name.remove_prefix(1);
  if (entry_name.front() == '.') {
    return host.size() > entry_name.size() && host.ends_with(entry_name);
  }
  return host == entry_name || (host.size() > entry_name.size() && host.ends_with(entry_name) &&
                                host[host.size() - entry_name.size() - 1] == '.');
}

bool entryMatches(std::string_view entry, std::string_view host,
                  const std::optional<IpAddress>& host_address, std::uint16_t port) {
  if (entry.find('/') != std::string_view::npos) return rangeMatches(entry, host_address);
  std::string_view entry_host;
  std::string_view entry_port;
  splitHostPort(entry, entry_host, entry_port);
  if (entry_host.empty() || !portMatches(entry_port, port)) return false;
  if (const std::optional<IpAddress> address = readIpAddress(entry_host)) {
    return host_address && host_address->bytes == address->bytes;
  }
  return nameMatches(entry_host, host);
}

// Returns whether NO_PROXY, or the host itself, keeps the request off every proxy.
bool bypassesProxy(std::string_view no_proxy, std::string_view host_in, std::uint16_t port) {
  std::string host = base::lowerAscii(host_in);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::optional<IpAddress> host_address = readIpAddress(host);
  if (host == "localhost" || (host_address && isLoopback(*host_address))) return true;
  const std::string list = base::lowerAscii(no_proxy);
  return !base::everyListElement(list, [&](std::string_view element) {
    const std::string_view entry = trim(element);
    return entry.empty() || (entry != "*" && !entryMatches(entry, host, host_address, port));
  });
}

}  // namespace

base::Result<std::string> selectProxy(const ProxyEnvironment& environment, std::string_view scheme,
                                      std::string_view host, std::uint16_t port) {
  const bool https = scheme == "https";
  const std::string proxy = proxyURL(https ? environment.https_proxy : environment.http_proxy);
  if (proxy.empty() || bypassesProxy(environment.no_proxy, host, port)) return std::string();
  if (!https && !environment.request_method.empty()) {
    return base::Error{"HTTP_PROXY is not trusted in a CGI environment (REQUEST_METHOD is set)"};
  }
  return proxy;
}

}  // namespace net
