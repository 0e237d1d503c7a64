/*
 * Runs parseRequestURL over a table of URLs and compares both parts, or the error text where it
 * fails.
 */
#include "net/request_url.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// A failing row leaves location empty, and the test does not compare it.
struct UrlCase {
  std::string_view name, url;
  std::string_view location, target;  // or, for a failure, target holds "error: " and the message
};

// The fragment is held to a different rule than the rest: a line feed after "#" is accepted, since
// it is cut off, while "%zz" there fails. The last row has both, and its message quotes the whole
// URL. A control byte before the "#" is reported with the fragment already gone, so the "line
// feed" row expects no "#x" in its message.
constexpr UrlCase kUrlCases[] = {
    {"plain", "https://api.github.com/search/issues?q=is:open",
     "https://api.github.com/search/issues", "/search/issues?q=is:open"},
    {"raw bytes kept", "https://api.github.com/search/issues?q=a b%41\xC3\xA9?&x=1",
     "https://api.github.com/search/issues", "/search/issues?q=a b%41\xC3\xA9?&x=1"},
    {"fragment cut", "https://api.github.com/search/issues?q=a#b c",
     "https://api.github.com/search/issues", "/search/issues?q=a"},
    {"control byte after the fragment mark", "https://api.github.com/search/issues?q=a#\n",
     "https://api.github.com/search/issues", "/search/issues?q=a"},
    {"empty query", "https://api.github.com/search/issues?q=",
     "https://api.github.com/search/issues", "/search/issues?q="},
    {"no path", "https://example.com", "https://example.com/", "/"},
    {"line feed", "https://api.github.com/search/issues?q=a\nb#x", "",
     "error: parse \"https://api.github.com/search/issues?q=a\\nb\": invalid control character in "
     "URL"},
    {"delete byte", "https://api.github.com/search/issues?q=\x7f", "",
     "error: parse \"https://api.github.com/search/issues?q=\\x7f\": invalid control character in "
     "URL"},
    {"malformed escape in the fragment", "https://api.github.com/search/issues?q=a#%zz\n", "",
     "error: parse \"https://api.github.com/search/issues?q=a#%zz\\n\": invalid URL escape "
     "\"%zz\""},
};

TEST(ParseRequestURL, Table) {
  for (const UrlCase& c : kUrlCases) {
    SCOPED_TRACE(c.name);
    const base::Result<RequestURL> parts = parseRequestURL(c.url);
    if (parts) {
      EXPECT_EQ(parts->location, c.location);
      EXPECT_EQ(parts->target, c.target);
    } else {
      EXPECT_EQ("error: " + parts.error().message, c.target);
    }
  }
}

}  // namespace
}  // namespace net
