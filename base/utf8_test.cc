/*
 * Checks decode against a table of good and bad sequences, then feeds it what append writes to
 * show that the two agree.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct DecodeCase {
  std::string_view name;
  std::string_view in;
  char32_t rune;
  std::size_t size;
  bool valid;
};

// An invalid row expects the replacement character and size 1 however long its input is, since an
// invalid byte is taken alone.
constexpr DecodeCase kDecodeCases[] = {
    {"ascii", "A", U'A', 1, true},
    {"two bytes", "\xC3\xA9", 0xE9, 2, true},
    {"three bytes", "\xE2\x84\xAA", 0x212A, 3, true},
    {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
    {"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    {"lone continuation", "\x80", 0xFFFD, 1, false},
    {"overlong two", "\xC0\xAF", 0xFFFD, 1, false},
    {"overlong three", "\xE0\x80\xAF", 0xFFFD, 1, false},
    {"encoded surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
    {"cut short", "\xE2\x84", 0xFFFD, 1, false},
    {"bad second continuation", "\xE2\x84\x41", 0xFFFD, 1, false},
    {"byte FF", "\xFF", 0xFFFD, 1, false},
};

TEST(Utf8Decode, Table) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    const utf8::Step step = utf8::decode(c.in, 0);
    EXPECT_EQ(step.rune, c.rune);
    EXPECT_EQ(step.size, c.size);
    EXPECT_EQ(step.valid, c.valid);
  }
}

TEST(Utf8Append, RoundTripsEveryLength) {
  // These cover each encoded length: 1, 1, 2, 3 and 4 bytes. U+FFFD equals kReplacement, so there
  // the rune alone cannot tell success from failure and the valid flag has to.
  for (char32_t rune : {U'\0', U'A', char32_t{0x7FF}, char32_t{0xFFFD}, char32_t{0x10FFFF}}) {
    std::string out;
    utf8::append(out, rune);
    const utf8::Step step = utf8::decode(out, 0);
    EXPECT_TRUE(step.valid);
    EXPECT_EQ(step.rune, rune);
    EXPECT_EQ(step.size, out.size());
  }
}

}  // namespace
