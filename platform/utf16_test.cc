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

// Returns the pieces of `writes`, one after another, joined.
std::u16string piecesOf(std::initializer_list<std::string_view> writes) {
  Utf16Pieces pieces;
  std::u16string joined;
  std::u16string piece;
  for (std::string_view bytes : writes) {
    while (!bytes.empty()) {
      bytes.remove_prefix(pieces.next(bytes, piece));
      joined += piece;
    }
  }
  return joined;
}

// Two writes, cut at every point, give what the whole text gives at once: a character cut short
// is completed by the next write, and every byte that is not part of well-formed UTF-8 is U+FFFD
// however the writes fall.
TEST(Utf16Pieces, TwoWritesCutAnywhere) {
  struct Case {
    std::string_view name, text;
    std::u16string_view want;
  };
  constexpr Case kCases[] = {
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"four bytes among others", "a\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC",
       u"a\u00e9\U0001F600\u20ac"},
      {"invalid bytes",
       "a\xFF\xFE\x80"
       "b",
       u"a\uFFFD\uFFFD\uFFFDb"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF",
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate",
       "\xED\xA0\x80"
       "z",
       u"\uFFFD\uFFFD\uFFFDz"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short, then another character",
       "\xF0\x9F\x98"
       "a",
       u"\uFFFD\uFFFD\uFFFDa"},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(utf16FromUtf8(c.text), c.want) << c.name;
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + ", cut after " + std::to_string(cut));
      EXPECT_EQ(piecesOf({c.text.substr(0, cut), c.text.substr(cut)}), c.want);
    }
  }
}

TEST(Utf16Pieces, OneByteAtATime) {
  const std::string_view text = "\xF0\x9F\x98\x80\xE2\x82\xAC\xED\xA0\x80\xC3";
  Utf16Pieces pieces;
  std::u16string joined;
  std::u16string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(pieces.next(text.substr(i, 1), piece), 1U);
    joined += piece;
  }
  // The last byte begins a character that no write completes: it is still kept back.
  EXPECT_EQ(joined, u"\U0001F600\u20ac\uFFFD\uFFFD\uFFFD");
}

// A long write goes out in pieces of at most kMaxUnits units, and never between the two units of
// a character above the basic plane.
TEST(Utf16Pieces, BoundedPieces) {
  std::string text = "a";
  for (int i = 0; i < 5000; ++i) text += "\xF0\x9F\x98\x80";
  Utf16Pieces pieces;
  std::u16string joined;
  std::u16string piece;
  std::string_view left = text;
  while (!left.empty()) {
    left.remove_prefix(pieces.next(left, piece));
    ASSERT_LE(piece.size(), Utf16Pieces::kMaxUnits);
    ASSERT_FALSE(piece.empty());
    EXPECT_FALSE(piece.back() >= 0xD800 && piece.back() <= 0xDBFF);
    joined += piece;
  }
  EXPECT_EQ(joined, utf16FromUtf8(text));
}

}  // namespace
}  // namespace platform
