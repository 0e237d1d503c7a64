/*
 * Checks decimalValue against a table of accepted and refused inputs, and appendHex through one
 * string that successive calls extend.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace base {
namespace {

TEST(DecimalValue, Table) {
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string_view digits;
    std::uint64_t max;
    std::optional<std::uint64_t> want;
  };
  // With a limit of 999, "1000" is refused at its last digit: the value is then 100, above (999 -
  // 0) / 10 = 99, so the test comes before the multiplication.
  const Case cases[] = {
      {"0", 0, 0},
      {"007", 7, 7},
      {"999", 999, 999},
      {"1000", 999, std::nullopt},
      {"8", 5, std::nullopt},  // a single digit above a smaller limit
      {"18446744073709551615", kAll, kAll},
      {"18446744073709551616", kAll, std::nullopt},
      {"99999999999999999999", kAll, std::nullopt},
      {"", kAll, std::nullopt},
      {"+1", kAll, std::nullopt},
      {"1 ", kAll, std::nullopt},
      {"1a", kAll, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + " up to " + std::to_string(c.max));
    EXPECT_EQ(decimalValue(c.digits, c.max), c.want);
  }
}

TEST(AppendHex, LowerCaseDigitsMostSignificantFirst) {
  std::string out = "x";
  appendHex(out, 0xAB, 2);
  appendHex(out, 0x7, 4);
  appendHex(out, 0x1F600, 8);
  appendHex(out, 0x123, 2);  // the last two digits alone
  // The pieces are x, ab, 0007, 0001f600 and 23: short values are padded with zeros to their
  // width.
  EXPECT_EQ(out, "xab00070001f60023");
}

}  // namespace
}  // namespace base
