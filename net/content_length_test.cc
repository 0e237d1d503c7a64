/*
 * Feeds each case's field values, in order, to a fresh ContentLength and compares the fault left
 * at the end. The accepted number itself is not compared, as the class gives out only the fault.
 */
#include "net/content_length.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace net {
namespace {

// Repeats text private to the class's source file, so rewording a message there needs the same
// change here.
constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";

struct Case {
  std::string_view name;
  std::initializer_list<std::string_view> fields;
  const char* want;  // null: a valid length, or none
};

TEST(ContentLength, Table) {
  // The boundary pair turns on the last digit: after 922337203685477580, a 7 gives exactly the
  // signed 64-bit maximum, while an 8 is refused before it is added.
  const Case cases[] = {
      {"no field", {}, nullptr},
      {"one length", {"229"}, nullptr},
      {"zero", {"0"}, nullptr},
      {"the largest length", {"9223372036854775807"}, nullptr},
      {"the same length twice", {"229", "229"}, nullptr},
      {"a list of the same length", {"229, 229 ,229"}, nullptr},
      {"leading zeros", {"00229", "229"}, nullptr},
      {"two lengths", {"229", "230"}, kLengthsDiffer},
      {"a list of two lengths", {"229, 230"}, kLengthsDiffer},
      {"digits then a letter", {"229x"}, kNotALength},
      {"a sign", {"+229"}, kNotALength},
      {"a negative length", {"-1"}, kNotALength},
      {"empty", {""}, kNotALength},
      {"an empty list member", {"229,"}, kNotALength},
      {"a blank inside", {"2 29"}, kNotALength},
      {"beyond a signed 64-bit length", {"9223372036854775808"}, kNotALength},
      {"a hundred digits",
       {std::string_view("1000000000000000000000000000000000000000000000000"
                         "000000000000000000000000000000000000000000000000000")},
       kNotALength},
      {"a bad value after differing ones", {"1", "2", "x"}, kLengthsDiffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentLength length;
    // The first fault stays: once 1 and 2 differ, a later x does not change the cause.
    for (const std::string_view field : c.fields) length.add(field);
    EXPECT_STREQ(length.fault(), c.want);  // both null when the fields are sound
  }
}

}  // namespace
}  // namespace net
