#include "base/case_rule.h"

#include <gtest/gtest.h>

#include <string_view>

namespace base {
namespace {

struct FoldCase {
  std::string_view text, word;
  bool equal;
};

constexpr FoldCase kFoldCases[] = {
    {"Items", "Items", true},
    {"ITEMS", "items", true},
    {"total_COUNT", "total_count", true},
    {"total-count", "total_count", false},  // only letters have another case
    {"item\xC5\xBF", "Items", true},        // long s
    {"\xC5\xBFtate", "state", true},
    {"\xC5\xBF", "k", false},
    {"\xE2\x84\xAA\x65y", "key", true},  // Kelvin sign, then "ey"
    {"\xE2\x84\xAA", "s", false},
    {"\xC5", "s", false},              // a lead byte alone
    {"\xC4\xB0tems", "items", false},  // I with dot above folds to nothing here
    {"item", "items", false},
    {"itemss", "items", false},
    {"", "", true},
    {"", "s", false},
};

TEST(EqualFold, Table) {
  for (const FoldCase& c : kFoldCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(equalFold(c.text, c.word), c.equal);
    if (c.equal && !c.word.empty()) {
      EXPECT_TRUE(mayBeginFold(c.text.front(), c.word.front()));
    }
  }
}

// The bytes next to the letters, and those of a non-ASCII letter, stay as they are.
TEST(LowerAscii, LettersOnly) { EXPECT_EQ(lowerAscii("@AZ[`az{\xC3\x89"), "@az[`az{\xC3\x89"); }

}  // namespace
}  // namespace base
