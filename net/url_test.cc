#include "net/url.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace net {
namespace {

using std::string_view_literals::operator""sv;

struct SchemeCase {
  std::string_view name, text;
  std::string_view want;  // "" when the text begins with no scheme
};

constexpr SchemeCase kSchemeCases[] = {
    {"lowered", "HTTPS://api.github.com", "https"},
    {"every scheme byte", "a1+b-c.d:rest", "a1+b-c.d"},
    {"nothing after the colon", "mailto:", "mailto"},
    {"digit first", "1http://x", ""},
    {"empty scheme", "://x", ""},
    {"no colon", "api.github.com", ""},
    {"blank inside", "ht tp://x", ""},
    {"slash before the colon", "/a:b", ""},
    {"non-ASCII letter", "h\xC3\xA9:x", ""},
    {"empty", "", ""},
};

TEST(SchemeOf, Table) {
  for (const SchemeCase& c : kSchemeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schemeOf(c.text).value_or(""), c.want);
  }
}

struct AuthorityCase {
  std::string_view name, text;
  bool sound;
  std::string_view host;
  int port;  // -1: none
};

constexpr AuthorityCase kAuthorityCases[] = {
    {"name", "api.github.com", true, "api.github.com", -1},
    {"name and port", "example.com:8080", true, "example.com", 8080},
    {"user info up to the last @", "user:pa@ss@host:1", true, "host", 1},
    {"empty port", "host:", true, "host", -1},
    {"port zero", "host:0", true, "host", 0},
    {"largest port", "host:65535", true, "host", 65535},
    {"leading zeros", "host:00080", true, "host", 80},
    {"every byte a name may hold", "a-Z._~!$&'()*+,;=%41", true, "a-Z._~!$&'()*+,;=%41", -1},
    {"IPv6", "[2001:db8::1]", true, "2001:db8::1", -1},
    {"IPv6 and port", "[::1]:8443", true, "::1", 8443},
    {"IPv6 and empty port", "[::1]:", true, "::1", -1},
    {"IPv4 in IPv6", "[::ffff:10.0.0.1]", true, "::ffff:10.0.0.1", -1},
    {"port too large", "host:65536", false, "", -1},
    {"six digits", "host:000080", false, "", -1},
    {"letter in the port", "host:8a", false, "", -1},
    {"signed port", "host:+80", false, "", -1},
    {"no closing bracket", "[::1", false, "", -1},
    {"byte after the bracket", "[::1]x", false, "", -1},
    {"IPv6 port too large", "[::1]:99999", false, "", -1},
    {"name in brackets", "[example.com]", false, "", -1},
    {"IPv4 in brackets", "[10.0.0.1]", false, "", -1},
    {"zone id", "[fe80::1%25eth0]", false, "", -1},
    {"NUL in brackets", "[::1\0]"sv, false, "", -1},
    {"empty brackets", "[]", false, "", -1},
    {"IPv6 without brackets", "::1", false, "", -1},
    {"empty", "", false, "", -1},
    {"user info only", "user@", false, "", -1},
    {"port only", ":80", false, "", -1},
    {"blank", "exa mple.com", false, "", -1},
    {"tab", "example.com\t", false, "", -1},
    {"NUL", "example.com\0"sv, false, "", -1},
    {"non-ASCII", "caf\xC3\xA9.example", false, "", -1},
    {"angle bracket", "a<b", false, "", -1},
    {"backslash", "a\\b", false, "", -1},
    {"slash", "a/b", false, "", -1},
};

TEST(ParseAuthority, Table) {
  for (const AuthorityCase& c : kAuthorityCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Authority> authority = parseAuthority(c.text);
    EXPECT_EQ(authority.has_value(), c.sound);
    if (!authority) continue;
    EXPECT_EQ(authority->host, c.host);
    EXPECT_EQ(authority->port ? int{*authority->port} : -1, c.port);
  }
}

struct RequestCase {
  std::string_view name, url;
  std::string_view scheme{}, host{};
  std::uint16_t port = 0;
  std::string_view origin{}, target{};
  bool has_fragment = false;
  std::string_view error{};  // the whole message, or "" when the URL is taken
};

constexpr RequestCase kRequestCases[] = {
    {"plain", "https://api.github.com/search/issues?q=is:open", "https", "api.github.com", 443,
     "https://api.github.com", "/search/issues?q=is:open", false, ""},
    {"raw bytes kept", "https://api.github.com/search/issues?q=a b%41\xC3\xA9?&x=1", "https",
     "api.github.com", 443, "https://api.github.com", "/search/issues?q=a b%41\xC3\xA9?&x=1", false,
     ""},
    {"fragment cut", "https://api.github.com/search/issues?q=a#b c", "https", "api.github.com", 443,
     "https://api.github.com", "/search/issues?q=a", true, ""},
    {"control byte after the fragment mark", "https://api.github.com/search/issues?q=a#\n", "https",
     "api.github.com", 443, "https://api.github.com", "/search/issues?q=a", true, ""},
    {"empty query", "https://api.github.com/search/issues?q=", "https", "api.github.com", 443,
     "https://api.github.com", "/search/issues?q=", false, ""},
    {"no path", "https://example.com", "https", "example.com", 443, "https://example.com", "/",
     false, ""},
    {"query without a path", "https://example.com?a=/b", "https", "example.com", 443,
     "https://example.com", "/?a=/b", false, ""},
    {"http and a port, case kept but in the scheme", "HTTP://Example.com:8080/x", "http",
     "Example.com", 8080, "HTTP://Example.com:8080", "/x", false, ""},
    {"http", "http://example.com/", "http", "example.com", 80, "http://example.com", "/", false,
     ""},
    {"empty port", "https://example.com:/", "https", "example.com", 443,
     "https://example.com:", "/", false, ""},
    {"IPv6", "https://[::1]:8443/x", "https", "::1", 8443, "https://[::1]:8443", "/x", false, ""},
    {.name = "line feed",
     .url = "https://api.github.com/search/issues?q=a\nb#x",
     .error = "parse \"https://api.github.com/search/issues?q=a\\nb\": invalid control character "
              "in URL"},
    {.name = "delete byte",
     .url = "https://api.github.com/search/issues?q=\x7f",
     .error = "parse \"https://api.github.com/search/issues?q=\\x7f\": invalid control character "
              "in URL"},
    {.name = "malformed escape in the fragment",
     .url = "https://api.github.com/search/issues?q=a#%zz\n",
     .error =
         "parse \"https://api.github.com/search/issues?q=a#%zz\\n\": invalid URL escape \"%zz\""},
    {.name = "no scheme",
     .url = "api.github.com/search/issues",
     .error = "parse \"api.github.com/search/issues\": malformed URL"},
    {.name = "no slashes after the scheme",
     .url = "https:api.github.com/x",
     .error = "parse \"https:api.github.com/x\": malformed URL"},
    {.name = "empty host",
     .url = "https:///search",
     .error = "parse \"https:///search\": malformed URL"},
    {.name = "port too large",
     .url = "https://example.com:99999/#f",
     .error = "parse \"https://example.com:99999/#f\": malformed URL"},
    {.name = "blank in the host",
     .url = "https://exa mple.com/",
     .error = "parse \"https://exa mple.com/\": malformed URL"},
    {.name = "no closing bracket",
     .url = "https://[::1/x",
     .error = "parse \"https://[::1/x\": malformed URL"},
};

TEST(ParseRequestURL, Table) {
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(c.name);
    const base::Result<Url> url = parseRequestURL(c.url);
    if (!url) {
      EXPECT_EQ(url.error().message, c.error);
      continue;
    }
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(url->text, c.url);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->origin, c.origin);
    EXPECT_EQ(url->target, c.target);
    EXPECT_EQ(url->has_fragment, c.has_fragment);
  }
}

constexpr std::string_view kSearch = "https://api.github.com/search/issues?q=x";

struct LocationCase {
  std::string_view name, base, location;
  std::string_view text;  // the resolved URL, or "error: " and the cause
  std::string_view host{};
  std::uint16_t port = 0;
  std::string_view origin{}, target{};
};

constexpr LocationCase kLocationCases[] = {
    {"absolute path", kSearch, "/hop/one", "https://api.github.com/hop/one", "api.github.com", 443,
     "https://api.github.com", "/hop/one"},
    {"relative path and dot segments", kSearch, "../a/./b/../c?d", "https://api.github.com/a/c?d",
     "api.github.com", 443, "https://api.github.com", "/a/c?d"},
    {"query alone", kSearch, "?page=2", "https://api.github.com/search/issues?page=2",
     "api.github.com", 443, "https://api.github.com", "/search/issues?page=2"},
    {"other host and port", kSearch, "http://other.example:8080/a?b",
     "http://other.example:8080/a?b", "other.example", 8080, "http://other.example:8080", "/a?b"},
    {"the scheme's own port written", kSearch, "https://other.example:443",
     "https://other.example:443/", "other.example", 443, "https://other.example:443", "/"},
    {"empty port", kSearch, "https://other.example:/x", "https://other.example/x", "other.example",
     443, "https://other.example", "/x"},
    {"scheme lowered, host as written", kSearch, "HTTPS://Other.Example/x",
     "https://Other.Example/x", "Other.Example", 443, "https://Other.Example", "/x"},
    {"network path", kSearch, "//other.example/four/", "https://other.example/four/",
     "other.example", 443, "https://other.example", "/four/"},
    {"IPv6", kSearch, "http://[::1]:8080/x", "http://[::1]:8080/x", "::1", 8080,
     "http://[::1]:8080", "/x"},
    {"user info dropped", kSearch, "https://user:secret@other.example/x", "https://other.example/x",
     "other.example", 443, "https://other.example", "/x"},
    {"base user info dropped", "https://user:secret@api.github.com/a", "b",
     "https://api.github.com/b", "api.github.com", 443, "https://api.github.com", "/b"},
    {"fragment in the text only", kSearch, "/x?y#frag ment",
     "https://api.github.com/x?y#frag%20ment", "api.github.com", 443, "https://api.github.com",
     "/x?y"},
    {"the base's fragment not kept", "https://api.github.com/search/issues?q=x#top", "",
     "https://api.github.com/search/issues?q=x", "api.github.com", 443, "https://api.github.com",
     "/search/issues?q=x"},
    {"bytes escaped in path and query", kSearch, "/a b\x01\x7F\xC3\xA9%41%zz\"<>?c d\t\xFF%",
     "https://api.github.com/a%20b%01%7F%C3%A9%41%zz\"<>?c%20d%09%FF%", "api.github.com", 443,
     "https://api.github.com", "/a%20b%01%7F%C3%A9%41%zz\"<>?c%20d%09%FF%"},
    {"the base's raw query escaped", "https://api.github.com/search/issues?q=a b\xC3\xA9%", "#f",
     "https://api.github.com/search/issues?q=a%20b%C3%A9%#f", "api.github.com", 443,
     "https://api.github.com", "/search/issues?q=a%20b%C3%A9%"},
    {"a hash in the base", "https://api.github.com/search/issues?q=a#b?c", "next",
     "https://api.github.com/search/next", "api.github.com", 443, "https://api.github.com",
     "/search/next"},
    {.name = "unclosed bracket",
     .base = kSearch,
     .location = "https://[::1/x",
     .text = "error: malformed URL"},
    {.name = "port too large",
     .base = kSearch,
     .location = "https://other.example:99999/x",
     .text = "error: malformed URL"},
    {.name = "blank in the host",
     .base = kSearch,
     .location = "https://exa mple.com/",
     .text = "error: malformed URL"},
    {.name = "blank after the port",
     .base = kSearch,
     .location = "https://other.example:80 /",
     .text = "error: malformed URL"},
    {.name = "control byte in the user info",
     .base = kSearch,
     .location = "https://us\ter@other.example/",
     .text = "error: malformed URL"},
    {.name = "blank in a network path's host",
     .base = kSearch,
     .location = "//exa mple.com/",
     .text = "error: malformed URL"},
    {.name = "non-ASCII host",
     .base = kSearch,
     .location = "https://caf\xC3\xA9.example/",
     .text = "error: malformed URL"},
    {.name = "no host", .base = kSearch, .location = "http://", .text = "error: malformed URL"},
    {.name = "scheme without an authority",
     .base = kSearch,
     .location = "https:other",
     .text = "error: malformed URL"},
    {.name = "base without a scheme", .base = "", .location = "/x", .text = "error: malformed URL"},
    {.name = "ftp",
     .base = kSearch,
     .location = "ftp://other.example/file",
     .text = "error: not an http or https URL"},
    {.name = "mailto",
     .base = kSearch,
     .location = "mailto:someone@example.com",
     .text = "error: not an http or https URL"},
};

TEST(ResolveLocation, Table) {
  for (const LocationCase& c : kLocationCases) {
    SCOPED_TRACE(c.name);
    // A base the request URL's checks would refuse is taken as it is written.
    Url from;
    from.text = std::string(c.base);
    const base::Result<Url> url = resolveLocation(from, c.location);
    if (!url) {
      EXPECT_EQ("error: " + url.error().message, c.text);
      continue;
    }
    EXPECT_EQ(url->text, c.text);
    EXPECT_EQ(url->scheme, c.text.substr(0, c.text.find(':')));
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->origin, c.origin);
    EXPECT_EQ(url->target, c.target);
    EXPECT_EQ(url->has_fragment, c.text.find('#') != std::string_view::npos);
  }
}

// A chain of redirects, each resolved against the URL before it.
TEST(ResolveLocation, Chain) {
  struct Hop {
    std::string_view location, want;
  };
  constexpr Hop kHops[] = {
      {"/hop/one", "https://api.github.com/hop/one"},
      {"two?page=2", "https://api.github.com/hop/two?page=2"},
      {"https://redirect.example/three", "https://redirect.example/three"},
      {"//other.example/four/", "https://other.example/four/"},
      {"../five?q=%41", "https://other.example/five?q=%41"},
  };
  base::Result<Url> url = parseRequestURL(kSearch);
  for (const Hop& hop : kHops) {
    SCOPED_TRACE(hop.location);
    ASSERT_TRUE(url);
    url = resolveLocation(*url, hop.location);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text, hop.want);
  }
}

struct RefererCase {
  std::string_view name, previous, next, want;
};

constexpr RefererCase kRefererCases[] = {
    {"https to https", "https://a.example/x?q=1#top", "https://b.example/",
     "https://a.example/x?q=1"},
    {"https to http", "HTTPS://a.example/x", "http://b.example/", ""},
    {"http to https", "http://a.example/x#f", "https://b.example/", "http://a.example/x"},
    {"http to http", "http://a.example/x?q#f#g", "http://b.example/", "http://a.example/x?q"},
};

TEST(RefererOf, Table) {
  for (const RefererCase& c : kRefererCases) {
    SCOPED_TRACE(c.name);
    const base::Result<Url> previous = parseRequestURL(c.previous);
    const base::Result<Url> next = parseRequestURL(c.next);
    EXPECT_TRUE(previous && next);
    if (previous && next) {
      EXPECT_EQ(refererOf(*previous, *next), c.want);
    }
  }
}

}  // namespace
}  // namespace net
