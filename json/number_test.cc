/*
 * Checks readInt64 at both ends of the signed 64-bit range and on numbers that are not written as
 * plain integers.
 */
#include "json/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace json {
namespace {

struct IntegerCase {
  std::string_view text;
  std::optional<std::int64_t> want;
};

// 9223372036854775808 is 2^63, which fits only with a minus sign. The value of twenty nines is
// refused by its length, before any digit is added up.
constexpr IntegerCase kIntegerCases[] = {
    {"0", 0},
    {"-0", 0},
    {"42", 42},
    {"9223372036854775807", INT64_MAX},
    {"-9223372036854775808", INT64_MIN},
    {"9223372036854775808", std::nullopt},
    {"-9223372036854775809", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"1.0", std::nullopt},
    {"1e2", std::nullopt},
    {"1E2", std::nullopt},
};

TEST(ReadInt64, Table) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readInt64(c.text), c.want);
  }
}

}  // namespace
}  // namespace json
