/*
 * Runs the reference resolver and splitter over tables of cases: the examples of RFC 3986, a few
 * redirects, and splits that tell an absent part from an empty one. Each table case is traced by
 * its input, so that a failure names the case, and the checks go on after one fails.
 */
#include "net/url_reference.h"

#include <gtest/gtest.h>

namespace net {
namespace {

struct ResolveCase {
  std::string_view reference, want;
};

// RFC 3986's own examples (section 5.4), against its base URL.
constexpr std::string_view kBase = "http://a/b/c/d;p?q";
constexpr ResolveCase kRfcCases[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
};

TEST(ResolveReference, RfcExamples) {
  for (const ResolveCase& c : kRfcCases) {
    SCOPED_TRACE(c.reference);
    // The result is an optional: a failed resolution holds no value, compares unequal to any text
    // and fails the check without being dereferenced.
    EXPECT_EQ(resolveReference(kBase, c.reference), c.want);
  }
}

TEST(ResolveReference, Redirects) {
  // The reference's query replaces the base's, blank and all, and its "%20" must come back as
  // written.
  EXPECT_EQ(resolveReference("https://api.github.com/search/issues?q=a b", "/next?q=x%20y"),
            "https://api.github.com/next?q=x%20y");
  EXPECT_EQ(resolveReference("https://api.github.com/search/issues?q=x", "http://other:8080"),
            "http://other:8080");
  // The base has an authority and no path, so the merged path must gain its leading "/".
  EXPECT_EQ(resolveReference("https://api.github.com", "x"), "https://api.github.com/x");
  EXPECT_EQ(resolveReference("/no/scheme", "x"), std::nullopt);
}

struct SplitCase {
  std::string_view text;
  std::optional<std::string_view> scheme, authority;
  std::string_view path;
  std::optional<std::string_view> query, fragment;
};

constexpr SplitCase kSplitCases[] = {
    {"HTTP://u@h:1/p/q?a=b#c", "HTTP", "u@h:1", "/p/q", "a=b", "c"},
    {"s://?#", "s", "", "", "", ""},
    {"p", std::nullopt, std::nullopt, "p", std::nullopt, std::nullopt},
    {"//h", std::nullopt, "h", "", std::nullopt, std::nullopt},
    {"a/b:c", std::nullopt, std::nullopt, "a/b:c", std::nullopt, std::nullopt},
    {"s:p//x", "s", std::nullopt, "p//x", std::nullopt, std::nullopt},
    {"/p#f?g#h", std::nullopt, std::nullopt, "/p", std::nullopt, "f?g#h"},
};

TEST(SplitReference, Table) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.text);
    const ReferenceParts parts = splitReference(c.text);
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.authority, c.authority);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.query, c.query);
    EXPECT_EQ(parts.fragment, c.fragment);
  }
}

}  // namespace
}  // namespace net
