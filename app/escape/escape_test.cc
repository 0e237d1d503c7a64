/*
 * Checks the escaping functions by comparing their output, byte for byte, with expected text
 * written out by hand. Tables of named cases drive most tests, and each loop puts the case's name
 * or value in the failure trace. Further tests sweep every byte value or every position in a
 * buffer, where the sixteen-byte scan and the encoding could differ from case to case. The last
 * test looks at ownership instead of content, comparing data pointers to tell a view of the input
 * from a copy.
 */
#include "app/escape/escape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace escape {
namespace {

using namespace std::string_view_literals;  // "\0"sv keeps a NUL inside a case

// Shared by the text, normalization and attribute tables. The members are views, so a case may
// hold a NUL, but only if its literal carries the sv suffix; a plain literal converts through its
// length up to the first NUL.
struct Case {
  std::string_view name, in, want;
};

// The expected text of the NUL case is split into two literals because b is a hexadecimal digit
// and would otherwise be read as part of the \xBD escape. In the last case the markup stands at
// offsets 20 and 24 of 25 bytes, beyond the one whole block, so the byte-by-byte loop has to find
// it.
constexpr Case kTextCases[] = {
    {"empty", "", ""},
    {"plain", "Fix the build on arm64", "Fix the build on arm64"},
    {"markup bytes", "&'\"<>", "&amp;&#39;&#34;&lt;&gt;"},
    {"markup amid words", "a < b && c > \"d\" 'e'",
     "a &lt; b &amp;&amp; c &gt; &#34;d&#34; &#39;e&#39;"},
    {"plus", "a+b", "a&#43;b"},
    {"NUL", "a\0b"sv,
     "a\xEF\xBF\xBD"
     "b"},
    {"whitespace and controls kept", "\t\n\r\x01\x1F\x7F", "\t\n\r\x01\x1F\x7F"},
    {"other ASCII punctuation kept", "!#$%()*,-./:;=?@[\\]^_`{|}~", "!#$%()*,-./:;=?@[\\]^_`{|}~"},
    {"invalid UTF-8 copied", "\xFF<\xC3", "\xFF&lt;\xC3"},
    {"non-ASCII, U+FFFD and noncharacters kept", "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBF",
     "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBF"},
    {"entity is not decoded", "&amp;", "&amp;amp;"},
    {"past the first sixteen bytes", "0123456789abcdefghij<tag>",
     "0123456789abcdefghij&lt;tag&gt;"},
};

TEST(EscapeHTMLText, Table) {
  for (const Case& c : kTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapeHTMLText(c.in).view(), c.want);
  }
}

// Every position relative to a sixteen-byte block, for each byte of the table.
TEST(EscapeHTMLText, EachMarkupByteAtEachPosition) {
  // Parallel to kWant: the byte at index b must become kWant[b], so an addition to one needs its
  // counterpart at the same index in the other.
  constexpr std::string_view kBytes = "\0\"&'+<>"sv;
  constexpr std::string_view kWant[] = {"\xEF\xBF\xBD", "&#34;", "&amp;", "&#39;",
                                        "&#43;",        "&lt;",  "&gt;"};
  for (std::size_t b = 0; b < kBytes.size(); ++b) {
    // Forty bytes make two whole blocks and a tail of eight, so where SSE2 is used positions 0 to
    // 31 are found by the block loop and 32 to 39 by the byte loop. The scan resumes just after
    // each hit, which also shifts the later blocks.
    for (std::size_t at = 0; at < 40; ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << b << " at " << at);
      std::string in(40, 'x');
      in[at] = kBytes[b];
      const std::string want =
          std::string(at, 'x') + std::string(kWant[b]) + std::string(40 - at - 1, 'x');
      EXPECT_EQ(escapeHTMLText(in).view(), want);
    }
  }
}

TEST(EscapeHTMLText, LongValue) {
  constexpr std::size_t kSize = std::size_t{1} << 20U;
  std::string in(kSize, 'a');
  in[kSize / 2] = '&';
  in.back() = '<';
  // The ampersand at kSize / 2 and the final less-than sign leave kSize / 2 - 2 letters between
  // them.
  const std::string want =
      std::string(kSize / 2, 'a') + "&amp;" + std::string(kSize / 2 - 2, 'a') + "&lt;";
  EXPECT_EQ(escapeHTMLText(in).view(), want);
}

struct IntegerCase {
  std::int64_t in;
  std::string_view want;
};

// The minimum takes 20 characters, which exactly fills the digit buffer in textOfValue; the
// maximum takes 19.
constexpr IntegerCase kIntegerCases[] = {
    {0, "0"},
    {7, "7"},
    {-1, "-1"},
    {1000, "1000"},
    {-1234567, "-1234567"},
    {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
    {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
};

TEST(TextOfValue, Integers) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(textOfValue(c.in).view(), c.want);
    // Digits and the minus sign pass through both escapers unchanged, and a number has no colon
    // that could be taken for the end of a scheme.
    EXPECT_EQ(escapeHTMLText(c.in).view(), c.want);
    EXPECT_EQ(escapeURLAttr(c.in).view(), c.want);
  }
}

TEST(TextOfValue, TextIsUsedAsItIs) {
  constexpr std::string_view kIn = " \xFF a\0"sv;
  const Text text = textOfValue(kIn);
  EXPECT_EQ(text.view(), kIn);
  // Equal pointers show that the text was borrowed; equal content alone would also hold for a
  // copy.
  EXPECT_EQ(text.view().data(), kIn.data());
}

struct FilterCase {
  std::string_view name, in;
  bool passes;
};

// Only a slash before the first colon rules out a scheme. In "x?a:b" the scheme is therefore "x?a"
// and the link is blocked, while "/search?q=a:b" passes. The long s, bytes C5 BF, counts as an s
// under the case rule.
constexpr FilterCase kFilterCases[] = {
    {"http", "http://example.com/", true},
    {"https", "https://github.com/o/r/issues/1", true},
    {"mailto", "mailto:someone@example.com", true},
    {"upper case", "HTTPS://x", true},
    {"mixed case", "Http://x", true},
    {"MAILTO", "MAILTO:x", true},
    {"long s folds to s", "http\xC5\xBF://x", true},
    {"long s in upper-case scheme", "HTTP\xC5\xBF://x", true},
    {"scheme alone", "https:", true},
    {"no colon", "issues/1", true},
    {"empty", "", true},
    {"slash before the colon", "a/b:c", true},
    {"rooted path with a colon", "/search?q=a:b", true},
    {"javascript", "javascript:alert(1)", false},
    {"JavaScript", "JavaScript:alert(1)", false},
    {"data", "data:text/html,<script>", false},
    {"ftp", "ftp://example.com/", false},
    {"file", "file:///etc/passwd", false},
    {"host and port", "example.com:8080/x", false},
    {"empty scheme", ":x", false},
    {"query before the colon", "x?a:b", false},
    {"blank before the scheme", " http://x", false},
    {"blank after the scheme", "http ://x", false},
    {"control byte before the scheme", "\x01http://x", false},
    {"tab inside the scheme", "ht\ttp://x", false},
    {"prefix of a scheme", "htt://x", false},
    {"longer than a scheme", "httpss://x", false},
    {"kelvin sign folds to a letter none of the schemes has", "\xE2\x84\xAA:x", false},
    {"dotless i does not fold to i", "ma\xC4\xB1lto:x", false},
    {"fullwidth letters do not fold to ASCII", "\xEF\xBD\x88ttp://x", false},
    {"invalid UTF-8 in the scheme", "http\xC5://x", false},
};

TEST(FilterURL, Table) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filterURL(c.in), c.passes ? c.in : kUnsafeURL);
  }
}

TEST(FilterURL, ReplacementIsANumberSignAndLetters) {
  // Has to stop the test on failure, since indexing an empty view is undefined and a lone number
  // sign would leave the loop with nothing to check.
  ASSERT_GT(kUnsafeURL.size(), 1U);
  EXPECT_EQ(kUnsafeURL[0], '#');
  for (const char c : kUnsafeURL.substr(1)) {
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
  }
}

// A percent sign is judged by the two bytes after it. In "%%41" the first is followed by "%4" and
// becomes %25, while the second begins %41 and is copied. The two-byte view over "%4A" fails if
// the check reads beyond the end of the view, where the A would complete an escape.
constexpr Case kNormalizeCases[] = {
    {"empty", "", ""},
    {"unreserved and reserved kept", "AZaz09-._~!#$&*+,/:;=?@[]", "AZaz09-._~!#$&*+,/:;=?@[]"},
    {"blank", "a b", "a%20b"},
    {"quotes and angle brackets", "'\"<>", "%27%22%3c%3e"},
    {"other punctuation", "()\\^`{|}", "%28%29%5c%5e%60%7b%7c%7d"},
    {"controls", "\0\t\n\x1F\x7F"sv, "%00%09%0a%1f%7f"},
    {"non-ASCII byte by byte", "caf\xC3\xA9", "caf%c3%a9"},
    {"invalid UTF-8", "\xFF", "%ff"},
    {"escapes keep the case of their digits", "%2F%2f%aB", "%2F%2f%aB"},
    {"percent at the end", "100%", "100%25"},
    {"percent and one byte", "%4", "%254"},
    {"percent and one byte, a digit just past the view", std::string_view("%4A", 2), "%254"},
    {"percent and a non-hex byte", "%4g", "%254g"},
    {"percent before an escape", "%%41", "%25%41"},
    {"percent and non-hex then an escape", "%x%41", "%25x%41"},
    {"percent before a blank", "% 1", "%25%201"},
};

TEST(NormalizeURL, Table) {
  for (const Case& c : kNormalizeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalizeURL(c.in).view(), c.want);
  }
}

// Every byte on its own, against the classes written out as lists.
TEST(NormalizeURL, EveryByte) {
  constexpr std::string_view kCopied =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!#$&*+,/:;=?@[]";
  constexpr std::string_view kHex = "0123456789abcdef";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    SCOPED_TRACE(b);
    std::string want(1, c);
    // The percent sign is missing from the list because on its own it begins no valid escape, so
    // byte 37 must come out as %25.
    if (kCopied.find(c) == std::string_view::npos) {
      want = {'%', kHex[static_cast<std::size_t>(b / 16)], kHex[static_cast<std::size_t>(b % 16)]};
    }
    EXPECT_EQ(normalizeURL(std::string_view(&c, 1)).view(), want);
  }
}

// These cases depend on the order of the steps. The apostrophe is already %27 when the text table
// runs, so no &#39; appears, whereas the ampersand and plus survive normalization and become
// references. The long s scheme is accepted on its raw bytes and encoded afterwards.
constexpr Case kURLAttrCases[] = {
    {"empty", "", ""},
    {"plain", "https://github.com/golang/go/issues/1", "https://github.com/golang/go/issues/1"},
    {"query with ampersand and plus", "https://x/?a=1&b=2+3", "https://x/?a=1&amp;b=2&#43;3"},
    {"escape with a plus after it", "https://x/%2B+", "https://x/%2B&#43;"},
    {"apostrophe cannot end the attribute", "https://x/'onmouseover='a",
     "https://x/%27onmouseover=%27a"},
    {"markup", "https://x/<b>\"q\"", "https://x/%3cb%3e%22q%22"},
    {"blank and non-ASCII", "https://x/caf\xC3\xA9 au lait", "https://x/caf%c3%a9%20au%20lait"},
    {"NUL", "https://x/\0"sv, "https://x/%00"},
    {"invalid UTF-8", "https://x/\xFF", "https://x/%ff"},
    {"line feed", "https://x/a\nb", "https://x/a%0ab"},
    {"javascript", "javascript:alert('x')", kUnsafeURL},
    {"data", "data:text/html;base64,PHNjcmlwdD4=", kUnsafeURL},
    {"host and port", "github.com:443/x", kUnsafeURL},
    {"upper-case scheme", "HTTPS://X", "HTTPS://X"},
    {"long s scheme", "http\xC5\xBF://x", "http%c5%bf://x"},
    {"relative with entity text", "a&#58;b", "a&amp;#58;b"},
    {"the replacement itself", kUnsafeURL, kUnsafeURL},
};

TEST(EscapeURLAttr, Table) {
  for (const Case& c : kURLAttrCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapeURLAttr(c.in).view(), c.want);
  }
}

// An unchanged value comes back as a view of the caller's bytes, so the report can write it as it
// is; a changed one holds its own bytes, even when the last step changed nothing.
TEST(Escape, UnchangedInputIsViewedNotCopied) {
  // A named string, so that the bytes outlive every view compared with them below.
  const std::string text = "https://github.com/o/r/issues/12";
  EXPECT_EQ(escapeHTMLText(text).view().data(), text.data());
  EXPECT_EQ(escapeURLAttr(text).view().data(), text.data());
  EXPECT_EQ(normalizeURL(text).view().data(), text.data());
  EXPECT_EQ(filterURL(text).data(), text.data());
  EXPECT_FALSE(escapeURLAttr(text).owns());

  EXPECT_TRUE(escapeURLAttr("https://x/a b").owns());  // only normalizeURL changes it
}

}  // namespace
}  // namespace escape
