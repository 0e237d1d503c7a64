#include "net/content_length.h"

#include <limits>

#include "net/header_text.h"

namespace net {
namespace {

constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";

// Returns the value of a run of decimal digits, or nothing when it is empty, holds anything
// else or is beyond what a body's length can be.
std::optional<std::uint64_t> lengthOf(std::string_view digits) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

void ContentLength::add(std::string_view value) {
  // Repeated values in a list are allowed, as when a proxy has joined repeated fields.
  for (;;) {
    const std::size_t comma = value.find(',');
    addLength(trimBlanks(value.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

void ContentLength::addLength(std::string_view digits) {
  if (fault_ != nullptr) return;
  const std::optional<std::uint64_t> length = lengthOf(digits);
  if (!length) {
    fault_ = kNotALength;
  } else if (length_ && *length_ != *length) {
    fault_ = kLengthsDiffer;
  } else {
    length_ = length;
  }
}

}  // namespace net
