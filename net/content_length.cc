#include "net/content_length.h"

#include "base/ascii.h"
#include "base/comma_list.h"
#include "net/body.h"
#include "net/header_text.h"

namespace net {
namespace {

constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";

}  // namespace

void ContentLength::add(std::string_view value) {
  // Repeated values in a list are allowed, as when a proxy has joined repeated fields.
  base::everyListElement(value, [this](std::string_view element) {
    addLength(trimBlanks(element));
    return true;
  });
}

void ContentLength::addLength(std::string_view digits) {
  if (fault_ != nullptr) return;
  const std::optional<std::uint64_t> length = base::decimalValue(digits, kMaxBodyLength);
  if (!length) {
    fault_ = kNotALength;
  } else if (length_ && *length_ != *length) {
    fault_ = kLengthsDiffer;
  } else {
    length_ = length;
  }
}

}  // namespace net
