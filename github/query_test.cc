/*
 * Checks the two steps of building a query text separately: joining by direct comparisons,
 * decoding through a table that holds good and malformed input alike.
 */
#include "github/query.h"

#include <gtest/gtest.h>

namespace github {
namespace {

TEST(JoinTerms, JoinsWithAmpersand) {
  EXPECT_EQ(joinTerms({}), "");
  EXPECT_EQ(joinTerms({"repo:a/b"}), "repo:a/b");
  // An empty last word still gets its separator, hence the trailing "&".
  EXPECT_EQ(joinTerms({"is:open", "per_page=5", ""}), "is:open&per_page=5&");
}

struct DecodeCase {
  std::string_view name, in, want;  // want: the decoded bytes, or "error: " and the message
};

// Decoding makes a single pass, so "%2541" gives "%41" and not "A". When several escapes are
// malformed the leftmost is reported, and the quoted piece holds at most the percent sign and two
// bytes after it.
const DecodeCase kDecodeCases[] = {
    {"unchanged", "repo:curl/curl is:open", "repo:curl/curl is:open"},
    {"empty", "", ""},
    {"plus is a space", "a+b", "a b"},
    {"slash both cases", "%2f%2F", "//"},
    {"letter", "%41", "A"},
    {"utf-8 bytes", "%C3%A9", "\xC3\xA9"},
    {"single high byte", "%FF", "\xFF"},
    {"percent sign", "%2541", "%41"},
    {"number sign", "a%23b", "a#b"},
    {"line feed", "a%0Ab", "a\nb"},
    {"ampersand and equals", "x%26y%3Dz", "x&y=z"},
    {"lone percent at the end", "abc%", "error: invalid URL escape \"%\""},
    {"one digit at the end", "abc%4", "error: invalid URL escape \"%4\""},
    {"bad first digit", "%G1x", "error: invalid URL escape \"%G1\""},
    {"bad second digit", "%4Gx", "error: invalid URL escape \"%4G\""},
    {"percent before the next word", "a%&bc", "error: invalid URL escape \"%&b\""},
    {"leftmost after a good escape", "%41%zz%x", "error: invalid URL escape \"%zz\""},
    {"invalid utf-8 in the piece", "%\xFF\xFE", "error: invalid URL escape \"%\\xff\\xfe\""},
};

TEST(DecodeQueryComponent, Table) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    const base::Result<std::string> decoded = decodeQueryComponent(c.in);
    // A failure is turned into text with the "error: " prefix, so one comparison covers both
    // outcomes.
    EXPECT_EQ(decoded ? *decoded : "error: " + decoded.error().message, c.want);
  }
}

}  // namespace
}  // namespace github
