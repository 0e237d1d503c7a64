/*
 * Checks that well-formed text survives conversion in both directions and that malformed units and
 * bytes turn into U+FFFD.
 */
#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Utf16Case {
  std::string_view name;
  std::string_view utf8;
  std::u16string_view utf16;
};

constexpr Utf16Case kBothWays[] = {
    {"ascii", "GET /x?q=a b", u"GET /x?q=a b"},
    {"two and three bytes", "caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00e9 \u20ac"},
    {"above the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"empty", "", u""},
};

TEST(Utf16, BothWays) {
  for (const Utf16Case& c : kBothWays) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
  }
}

TEST(Utf16, MalformedBecomesReplacement) {
  // The literal is split because b is a hex digit and would extend the \xFF escape. The final \xC3
  // is a lead byte with nothing after it.
  EXPECT_EQ(utf16FromUtf8("a\xFF"
                          "b\xC3"),
            u"a\uFFFDb\uFFFD");
  EXPECT_EQ(utf8FromUtf16(u"a\xD800 \xDC00z"), "a\xEF\xBF\xBD \xEF\xBF\xBDz");
}

}  // namespace
}  // namespace platform
