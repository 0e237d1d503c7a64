#include "base/quote.h"

#include <gtest/gtest.h>

namespace base {
namespace {

struct QuoteCase {
  std::string_view name, in, want;
};

// The case of other controls passes its length because its first byte is NUL, at which a view made
// from the bare literal would end.
constexpr QuoteCase kQuoteCases[] = {
    {"empty", "", R"("")"},
    {"plain", "repo:curl/curl is:open", R"("repo:curl/curl is:open")"},
    {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
    {"named controls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
    {"other controls", std::string_view("\x00\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
    {"valid non-ascii kept", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
     "\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\""},
    {"invalid bytes", "a\xFF\xC3", R"("a\xff\xc3")"},
    {"encoded surrogate byte by byte", "\xED\xA0\x80", R"("\xed\xa0\x80")"},
    {"no-break space not printable", "\xC2\xA0", R"("\u00a0")"},
    {"C1 control", "\xC2\x85", R"("\u0085")"},
    {"soft hyphen is a format character", "\xC2\xAD", R"("\u00ad")"},
    {"zero width space", "\xE2\x80\x8B", R"("\u200b")"},
    {"unassigned above U+FFFF", "\xF3\xA0\x80\x81", R"("\U000e0001")"},
    {"private use", "\xEE\x80\x80", R"("\ue000")"},
};

TEST(Quote, Table) {
  for (const QuoteCase& c : kQuoteCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote(c.in), c.want);
  }
}

TEST(IsPrintable, RangeEdges) {
  // The space is settled by the ASCII branch; the code points after it are looked up in the range
  // table.
  EXPECT_TRUE(isPrintable(U' '));
  EXPECT_FALSE(isPrintable(0x3000));  // ideographic space: a separator, not graphic
  EXPECT_TRUE(isPrintable(0x4E00));   // first CJK ideograph, inside a First/Last block
  EXPECT_TRUE(isPrintable(0x9FFF));
  EXPECT_FALSE(isPrintable(0x10FFFD));  // private use
  EXPECT_TRUE(isPrintable(0xFFFD));
}

}  // namespace
}  // namespace base
