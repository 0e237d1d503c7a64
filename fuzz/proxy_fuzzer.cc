// Chooses the proxy for a request from arbitrary environment values. The input is split at line
// feeds into HTTPS_PROXY, NO_PROXY, the host and the port (decimal; 443 when it is not a number
// below 65536). Checks, beyond the absence of crashes:
// - an https request never fails; the proxy is none, the value itself or the value read with
//   "http://" in front, and then its scheme is http, https or socks5;
// - NO_PROXY only ever turns a proxy off, never changes which one; letter case does not matter
//   in it nor in the host;
// - localhost and loopback addresses go direct, and so does every host when NO_PROXY holds "*",
//   the host itself, the host with its port, the host's parent domain written ".parent" or
//   "*.parent", or for an address any range that holds it; none of these alone turns the proxy
//   off: the host with another port, the host written ".host", a longer name ending in it, a piece
//   of its end that does not start at a dot, a range that does not hold the address;
// - the same value as HTTP_PROXY for an http request gives the same choice, and with
//   REQUEST_METHOD set a failure with a message exactly where it would use the proxy.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "net/proxy.h"

namespace {

struct Request {
  std::string https_proxy;
  std::string no_proxy;
  std::string host;
  std::uint16_t port = 443;
};

Request requestOf(std::string_view input) {
  const std::vector<std::string_view> pieces = fuzz::splitInput(input, '\n', 4);
  Request request{std::string(pieces[0]), std::string(pieces[1]), std::string(pieces[2])};
  unsigned port = 0;
  const char* const end = pieces[3].data() + pieces[3].size();
  const auto [ptr, error] = std::from_chars(pieces[3].data(), end, port);
  if (error == std::errc() && ptr == end && port < 65536) {
    request.port = static_cast<std::uint16_t>(port);
  }
  return request;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// Returns the https proxy chosen with `no_proxy` in place of the request's NO_PROXY; an https
// request never fails.
std::string httpsProxy(const Request& request, std::string_view no_proxy) {
  net::ProxyEnvironment environment;
  environment.https_proxy = request.https_proxy;
  environment.no_proxy = no_proxy;
  const base::Result<std::string> proxy =
      net::selectProxy(environment, "https", request.host, request.port);
  fuzz::check(proxy.has_value(), "an https request never fails");
  return proxy.has_value() ? *proxy : std::string();
}

enum class Family : std::uint8_t { kNone, kV4, kV6 };

// The host read as an IP address, as a NO_PROXY range compares it.
struct HostAddress {
  Family family = Family::kNone;
  std::array<unsigned char, 16> bytes{};  // 4 used for IPv4
  bool loopback = false;

  std::size_t bits() const { return family == Family::kV4 ? 32 : 128; }

  // Returns the address text with bit `bit` (from the most significant) flipped, and every bit
  // after it too when `rest` is set.
  std::string flipped(std::size_t bit, bool rest) const {
    std::array<unsigned char, 16> copy = bytes;
    for (std::size_t b = bit; b < (rest ? bits() : bit + 1); ++b) {
      copy[b / 8] = static_cast<unsigned char>(copy[b / 8] ^ (0x80U >> (b % 8)));
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    ::inet_ntop(family == Family::kV4 ? AF_INET : AF_INET6, copy.data(), text.data(),
                static_cast<socklen_t>(text.size()));
    return text.data();
  }
};

// Returns the host read as an address, with IPv6 brackets taken off.
HostAddress addressOf(std::string_view host) {
  HostAddress address;
  // inet_pton would read only up to a NUL.
  if (host.find('\0') != std::string_view::npos) return address;
  std::string bare(host);
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  if (::inet_pton(AF_INET, bare.c_str(), address.bytes.data()) == 1) {
    address.family = Family::kV4;
    address.loopback = address.bytes[0] == 127;
  } else if (::inet_pton(AF_INET6, bare.c_str(), address.bytes.data()) == 1) {
    address.family = Family::kV6;
    address.loopback = std::all_of(address.bytes.begin(), address.bytes.end() - 1,
                                   [](unsigned char b) { return b == 0; }) &&
                       address.bytes[15] == 1;
  }
  return address;
}

// Returns whether the host can stand as a NO_PROXY entry as it is: a name or an IPv4 address,
// with nothing that the list's syntax reads (commas, blanks, colons, slashes, brackets).
bool isPlainHost(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.front() == '*') return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

void checkShape(const Request& request, const std::string& proxy) {
  if (proxy.empty()) return;
  fuzz::check(proxy == request.https_proxy || proxy == "http://" + request.https_proxy,
              "the proxy is the value, or the value read with http:// in front");
  const std::string scheme = lower(proxy.substr(0, proxy.find(':')));
  fuzz::check(scheme == "http" || scheme == "https" || scheme == "socks5",
              "the proxy's scheme is http, https or socks5");
}

// The entries that each cover the host, and those that alone do not; `pick` chooses a prefix
// length and a place in the name.
struct Entries {
  std::vector<std::string> covering = {"*", " * "};
  std::vector<std::string> missing;
};

Entries entriesFor(const Request& request, const HostAddress& address, std::uint64_t pick) {
  Entries entries;
  const std::string& host = request.host;
  if (isPlainHost(host)) {
    entries.covering.push_back(host);
    entries.covering.push_back(host + ":" + std::to_string(request.port));
    entries.covering.push_back(" " + upper(host) + "\t");
    entries.missing.push_back(host + ":" +
                              std::to_string(request.port == 65535 ? 1 : request.port + 1));
    entries.missing.push_back("." + host);
    entries.missing.push_back("x" + host);
    const std::size_t dot = host.find('.');
    if (dot != std::string::npos && address.family == Family::kNone) {
      entries.covering.push_back(host.substr(dot));
      entries.covering.push_back("*" + host.substr(dot));
    }
    // A piece of the name's end that does not start at a dot.
    const std::size_t cut = 1 + pick % host.size();
    if (cut < host.size() && host[cut - 1] != '.' && host[cut] != '.') {
      entries.missing.push_back(host.substr(cut));
    }
  }
  if (address.family != Family::kNone) {
    const std::size_t bits = address.bits();
    const std::size_t prefix = (pick >> 16U) % (bits + 1);
    entries.covering.push_back(address.flipped(prefix, true) + "/" + std::to_string(prefix));
    if (prefix > 0) {
      entries.missing.push_back(address.flipped(prefix - 1, false) + "/" + std::to_string(prefix));
    }
    entries.missing.push_back(address.flipped(bits - 1, false) + "/" + std::to_string(bits));
  }
  return entries;
}

void checkNoProxy(const Request& request, const std::string& proxy, std::uint64_t pick) {
  const std::string unlisted = httpsProxy(request, "");
  fuzz::check(proxy.empty() || proxy == unlisted, "NO_PROXY only turns the proxy off");
  fuzz::check(httpsProxy(request, upper(request.no_proxy)) == proxy,
              "letter case does not matter in NO_PROXY");
  Request upper_host = request;
  upper_host.host = upper(request.host);
  fuzz::check(httpsProxy(upper_host, request.no_proxy) == proxy,
              "letter case does not matter in the host");

  const HostAddress address = addressOf(request.host);
  if (lower(request.host) == "localhost" || address.loopback) {
    fuzz::check(unlisted.empty(), "localhost and loopback addresses go direct");
    return;
  }
  const Entries entries = entriesFor(request, address, pick);
  for (const std::string& entry : entries.covering) {
    fuzz::check(httpsProxy(request, request.no_proxy + "," + entry).empty(),
                "a NO_PROXY entry that covers the host turns the proxy off");
  }
  for (const std::string& entry : entries.missing) {
    fuzz::check(httpsProxy(request, entry) == unlisted,
                "a NO_PROXY entry that does not cover the host leaves the proxy on");
  }
}

void checkHttp(const Request& request, const std::string& proxy) {
  net::ProxyEnvironment environment;
  environment.http_proxy = request.https_proxy;
  environment.no_proxy = request.no_proxy;
  const base::Result<std::string> http =
      net::selectProxy(environment, "http", request.host, request.port);
  fuzz::check(http.has_value() && *http == proxy, "HTTP_PROXY is chosen as HTTPS_PROXY is");
  environment.request_method = "GET";
  const base::Result<std::string> cgi =
      net::selectProxy(environment, "http", request.host, request.port);
  if (proxy.empty()) {
    fuzz::check(cgi.has_value() && cgi->empty(), "a CGI program may go direct");
  } else {
    fuzz::check(!cgi.has_value() && !cgi.error().message.empty(),
                "a CGI program may not use HTTP_PROXY, and says so");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Request request = requestOf(fuzz::textOf(data, size));
  const std::string proxy = httpsProxy(request, request.no_proxy);
  checkShape(request, proxy);
  checkNoProxy(request, proxy, fuzz::hashOf(fuzz::textOf(data, size)));
  checkHttp(request, proxy);
  return 0;
}
