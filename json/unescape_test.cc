#include "json/unescape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "json/vector_level.h"

namespace json {
namespace {

struct UnescapeCase {
  std::string_view name, raw, want;
};

constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

// The surrogate pair D83D DE00 works out as 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes
// of UTF-8. The NUL row passes its length because a view made from the bare literal would end at
// the NUL. Literals are split before A or a, since a hex escape would take that letter in.
const UnescapeCase kUnescapeCases[] = {
    {"plain", "hello world", "hello world"},
    {"empty", "", ""},
    {"simple escapes", R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
    {"unicode escape", R"(caf\u00e9 \u20AC)", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"nul escape", R"(a\u0000b)", std::string_view("a\0b", 3)},
    {"surrogate pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
    {"high surrogate alone", R"(\ud83d)", kFFFD},
    {"high surrogate then letter", R"(\ud83dx)", "\xEF\xBF\xBDx"},
    {"low surrogate alone", R"(\ude00)", kFFFD},
    {"low then pair", R"(\ude00\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"high then non-surrogate escape", R"(\ud83d\u0041)",
     "\xEF\xBF\xBD"
     "A"},
    {"two highs then low", R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"high then escaped backslash", R"(\ud83d\\u0041)", "\xEF\xBF\xBD\\u0041"},
    {"valid multibyte kept", "\xC3\xA9\xE2\x84\xAA\xF0\x9F\x98\x80",
     "\xC3\xA9\xE2\x84\xAA\xF0\x9F\x98\x80"},
    {"invalid byte", "a\xFFz", "a\xEF\xBF\xBDz"},
    {"overlong form byte by byte", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"encoded surrogate byte by byte", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"cut sequence",
     "\xE2\x84"
     "a",
     "\xEF\xBF\xBD\xEF\xBF\xBD"
     "a"},
    {"long ascii then escape", "0123456789abcdefghijklmnopqrstuvwxyz\\n",
     "0123456789abcdefghijklmnopqrstuvwxyz\n"},
};

TEST(UnescapeInto, Table) {
  for (const UnescapeCase& c : kUnescapeCases) {
    SCOPED_TRACE(c.name);
    std::string out = "previous content";
    unescapeInto(c.raw, out);
    EXPECT_EQ(out, c.want);
  }
}

// The same cases at every offset within a block of sixteen and with long runs after them, and
// read up to the closing quote as the decoder reads them.
TEST(UnescapeString, CasesAtEveryOffsetStopAtTheQuote) {
  for (const UnescapeCase& c : kUnescapeCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t offset = 0; offset < 17; ++offset) {
      const std::string before(offset, 'x');
      // Forty bytes become 120, more than the 104 that unescapeInto reserves for the empty row at
      // offset 0, so the buffer has to grow midway.
      const std::string after(40, '\xC3');  // invalid alone: each byte becomes U+FFFD
      const std::string raw = before + std::string(c.raw) + "ab\"}trailing";
      std::string want = before + std::string(c.want) + "ab";
      std::string out = "previous";
      std::size_t length = 0;
      const char* quote = unescapeString(raw.data(), raw.data() + raw.size(), out, length);
      ASSERT_NE(quote, nullptr);
      // The closing quote and what follows it are the last 10 bytes.
      EXPECT_EQ(quote - raw.data(), static_cast<std::ptrdiff_t>(raw.size() - 10));
      EXPECT_EQ(out.substr(0, length), want) << "offset " << offset;
      std::string grown;
      std::string long_raw = before;
      long_raw.append(c.raw).append(after);
      unescapeInto(long_raw, grown);
      want = before + std::string(c.want);
      for (std::size_t i = 0; i < after.size(); ++i) want += kFFFD;
      EXPECT_EQ(grown, want) << "offset " << offset;
    }
  }
}

// Text known to be well-formed UTF-8 goes by blocks (at each level's width); it must give what
// the byte-at-a-time reading gives, wherever the escapes fall in a block and however close to the
// end of the bytes at hand the string ends.
TEST(UnescapeString, WellFormedTextByBlocksAgreesWithTheBytePathAtEveryLevel) {
  for (const VectorLevel level : runnableVectorLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    const ScopedVectorLevel active(level);
    for (const UnescapeCase& c : kUnescapeCases) {
      if (!utf8::isValid(c.raw)) continue;
      SCOPED_TRACE(c.name);
      for (std::size_t offset = 0; offset < 70; ++offset) {
        for (const std::size_t trailing : {0U, 1U, 2U, 33U, 40U}) {
          std::string raw(offset, 'x');
          raw.append(c.raw).append(c.raw).append("\\r\\n\"");
          const std::string text = raw.substr(0, raw.size() - 1);
          raw.append(trailing, 'y');
          std::string want;
          unescapeInto(text, want);
          // In a buffer of exactly its size, so that a read past its end is caught.
          const std::unique_ptr<char[]> bytes(new char[raw.size()]);
          std::copy(raw.begin(), raw.end(), bytes.get());
          std::string out = "previous";
          std::size_t length = 0;
          const char* quote =
              unescapeString(bytes.get(), bytes.get() + raw.size(), out, length, 1 << 20, true);
          ASSERT_EQ(quote, bytes.get() + text.size()) << "offset " << offset;
          EXPECT_EQ(out.substr(0, length), want) << "offset " << offset << " trailing " << trailing;
        }
      }
    }
  }
}

// Every code unit outside the surrogates as a \u escape, in lower and in upper case, one after
// another (so that they fall at every place in a block), at every level and on the byte path:
// each becomes its UTF-8 encoding.
TEST(UnescapeString, EveryBasicPlaneEscapeBecomesItsCharacter) {
  for (const std::string_view digits : {"0123456789abcdef", "0123456789ABCDEF"}) {
    std::string raw;
    std::string want;
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;
      raw.append("\\u");
      for (unsigned shift = 16; shift != 0; shift -= 4) raw += digits[(unit >> (shift - 4)) & 0xFU];
      utf8::append(want, unit);
    }
    raw.append("\"");
    const std::string text = raw.substr(0, raw.size() - 1);
    std::string by_bytes;
    unescapeInto(text, by_bytes);
    EXPECT_EQ(by_bytes, want);
    for (const VectorLevel level : runnableVectorLevels()) {
      SCOPED_TRACE(vectorLevelName(level));
      const ScopedVectorLevel active(level);
      std::string out;
      std::size_t length = 0;
      const char* quote =
          unescapeString(raw.data(), raw.data() + raw.size(), out, length, 1 << 22, true);
      ASSERT_EQ(quote, raw.data() + text.size());
      EXPECT_TRUE(out.substr(0, length) == want) << "digits " << digits;
    }
  }
}

// Written straight to its place, a text is the byte path's, and its storage holds little more
// than it: escapes that shrink it much leave no room of the raw bytes behind.
TEST(UnescapeWellFormedInto, AgreesWithTheBytePathAndKeepsLittleRoom) {
  constexpr std::string_view kPieces[] = {"plain text ", "\\r\\n", "\\u0041", "\\ud83d\\ude00",
                                          "\xE2\x82\xAC\\\""};
  for (const VectorLevel level : runnableVectorLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    const ScopedVectorLevel scoped(level);
    for (const std::string_view piece : kPieces) {
      std::string raw;
      while (raw.size() < 2000) raw.append(piece);
      std::string want;
      unescapeInto(raw, want);
      // The closing quote and white space, then a next token, as the scanner would have noted.
      const std::string held = raw + "\"  ]";
      std::string out;
      const char* const quote =
          unescapeWellFormedInto(held.data(), held.data() + held.size(), raw.size() + 3, out);
      EXPECT_EQ(quote, held.data() + raw.size()) << piece;
      EXPECT_EQ(out, want) << piece;
      EXPECT_LE(out.capacity(), out.size() + out.size() / 8 + 64) << piece;
    }
  }
}

TEST(UnescapeString, StopsAtTheLimit) {
  const std::string raw(1000, 'a');
  std::string out;
  std::size_t length = 0;
  // From empty, the buffer grows to 64, 192 and 448 bytes; the next size, 960, is over 500, so the
  // call gives up with the buffer left at 448.
  EXPECT_EQ(unescapeString(raw.data(), raw.data() + raw.size(), out, length, 500), nullptr);
  EXPECT_LE(out.size(), 500U);
  ASSERT_NE(unescapeString(raw.data(), raw.data() + raw.size(), out, length, 5000), nullptr);
  EXPECT_EQ(out.substr(0, length), raw);
}

}  // namespace
}  // namespace json
