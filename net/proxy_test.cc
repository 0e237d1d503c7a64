/*
 * Runs selectProxy over a table of environments and requests and compares each outcome as one
 * text. The rows roughly follow the order in which selectProxy decides: first whether the variable
 * for the request's scheme names a proxy at all, then whether NO_PROXY or a loopback host bypasses
 * it, and last whether a CGI environment forbids it.
 */
#include "net/proxy.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// The views borrow string literals, which outlive the table, while the environment owns its
// strings. An IPv6 host is given in brackets, as a URL writes it.
struct ProxyCase {
  std::string_view name;
  ProxyEnvironment environment;
  std::string_view scheme, host;
  std::uint16_t port;
  std::string_view want;  // the proxy URL, "" for direct, or "error: " and the message
};

// HTTP_PROXY and REQUEST_METHOD stay empty here, so rows that need them spell out the four fields
// in declaration order.
ProxyEnvironment httpsVia(std::string proxy, std::string no_proxy = {}) {
  return {std::move(proxy), {}, std::move(no_proxy), {}};
}

const ProxyCase kProxyCases[] = {
    {"none", {}, "https", "api.github.com", 443, ""},
    {"full url", httpsVia("http://proxy:3128"), "https", "api.github.com", 443,
     "http://proxy:3128"},
    {"https proxy", httpsVia("https://proxy:3129"), "https", "api.github.com", 443,
     "https://proxy:3129"},
    {"socks5", httpsVia("socks5://proxy:1080"), "https", "api.github.com", 443,
     "socks5://proxy:1080"},
    {"bare host and port", httpsVia("proxy:3128"), "https", "api.github.com", 443,
     "http://proxy:3128"},
    {"bare address and port", httpsVia("127.0.0.1:3128"), "https", "api.github.com", 443,
     "http://127.0.0.1:3128"},
    {"bare host", httpsVia("proxy"), "https", "api.github.com", 443, "http://proxy"},
    {"other scheme read again", httpsVia("ftp://proxy"), "https", "api.github.com", 443,
     "http://ftp://proxy"},
    {"bad port read again", httpsVia("http://proxy:port"), "https", "api.github.com", 443,
     "http://http://proxy:port"},
    {"unreadable value", httpsVia("http://proxy%zz:1"), "https", "api.github.com", 443, ""},
    {"blank in value", httpsVia("prox y:1"), "https", "api.github.com", 443, ""},
    {"http proxy not for https", {{}, "http://p:1", {}, {}}, "https", "api.github.com", 443, ""},
    {"http proxy for http", {{}, "http://p:1", {}, {}}, "http", "example.com", 80, "http://p:1"},
    {"no_proxy names the host", httpsVia("http://p:1", "api.github.com"), "https", "api.github.com",
     443, ""},
    {"no_proxy star", httpsVia("http://p:1", "*"), "https", "api.github.com", 443, ""},
    {"no_proxy trimmed and lowered", httpsVia("http://p:1", " x.org , GitHub.COM "), "https",
     "api.github.com", 443, ""},
    {"no_proxy domain covers subdomains", httpsVia("http://p:1", "github.com"), "https",
     "api.github.com", 443, ""},
    {"no_proxy suffix is not a label", httpsVia("http://p:1", "hub.com"), "https", "api.github.com",
     443, "http://p:1"},
    {"leading dot only below", httpsVia("http://p:1", ".github.com"), "https", "github.com", 443,
     "http://p:1"},
    {"leading dot below", httpsVia("http://p:1", ".github.com"), "https", "api.github.com", 443,
     ""},
    {"star dot only below", httpsVia("http://p:1", "*.github.com"), "https", "github.com", 443,
     "http://p:1"},
    {"port matches", httpsVia("http://p:1", "api.github.com:443"), "https", "api.github.com", 443,
     ""},
    {"port differs", httpsVia("http://p:1", "api.github.com:8443"), "https", "api.github.com", 443,
     "http://p:1"},
    {"address", httpsVia("http://p:1", "10.1.2.3"), "https", "10.1.2.3", 443, ""},
    {"cidr inside", httpsVia("http://p:1", "10.0.0.0/8"), "https", "10.200.0.1", 443, ""},
    {"cidr outside", httpsVia("http://p:1", "10.0.0.0/8"), "https", "11.0.0.1", 443, "http://p:1"},
    {"v6 with port", httpsVia("http://p:1", "[2001:db8::1]:443"), "https", "[2001:db8::1]", 443,
     ""},
    {"v6 cidr", httpsVia("http://p:1", "2001:db8::/32"), "https", "2001:db8:1::5", 443, ""},
    {"empty entries skipped", httpsVia("http://p:1", ",,"), "https", "api.github.com", 443,
     "http://p:1"},
    {"localhost direct", httpsVia("http://p:1"), "https", "LocalHost", 443, ""},
    {"loopback direct", httpsVia("http://p:1"), "https", "127.0.0.2", 443, ""},
    {"v6 loopback direct", httpsVia("http://p:1"), "https", "[::1]", 443, ""},
    {"v4-mapped loopback direct", httpsVia("http://p:1"), "https", "[::ffff:127.0.0.1]", 443, ""},
    {"v4-mapped address via proxy", httpsVia("http://p:1"), "https", "[::ffff:10.0.0.1]", 443,
     "http://p:1"},
    {"cgi refuses the http proxy",
     {{}, "http://p:1", {}, "GET"},
     "http",
     "example.com",
     80,
     "error: HTTP_PROXY is not trusted in a CGI environment (REQUEST_METHOD is set)"},
    {"cgi keeps the https proxy",
     {"http://p:1", {}, {}, "GET"},
     "https",
     "api.github.com",
     443,
     "http://p:1"},
    {"cgi with no proxy to use",
     {{}, "http://p:1", "example.com", "GET"},
     "http",
     "example.com",
     80,
     ""},
};

TEST(SelectProxy, Table) {
  for (const ProxyCase& c : kProxyCases) {
    SCOPED_TRACE(c.name);
    const base::Result<std::string> proxy = selectProxy(c.environment, c.scheme, c.host, c.port);
    // Going direct is a success holding an empty text, so it cannot be mistaken for a failure,
    // which gets the "error: " prefix.
    EXPECT_EQ(proxy ? *proxy : "error: " + proxy.error().message, c.want);
  }
}

}  // namespace
}  // namespace net
