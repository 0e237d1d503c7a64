// Reading the integers of JSON numbers.
#ifndef ISSUE_REPORT_JSON_NUMBER_H_
#define ISSUE_REPORT_JSON_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace json {

// Returns the value of a validated number's text when it is an integer (no fraction, no
// exponent) within the signed 64-bit range; nullopt otherwise.
std::optional<std::int64_t> readInt64(std::string_view text);

}  // namespace json

#endif  // ISSUE_REPORT_JSON_NUMBER_H_
