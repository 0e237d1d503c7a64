// Percent escapes in URLs.
#ifndef ISSUE_REPORT_BASE_URL_ESCAPE_H_
#define ISSUE_REPORT_BASE_URL_ESCAPE_H_

#include <string_view>

#include "base/ascii.h"

namespace base {

// Returns whether `text` begins with a well-formed escape: "%" and two hexadecimal digits.
constexpr bool beginsWithEscape(std::string_view text) {
  return text.size() >= 3 && text[0] == '%' && isHexDigit(text[1]) && isHexDigit(text[2]);
}

// Returns the first "%" in `text` that two hexadecimal digits do not follow, with up to two
// bytes after it; empty when every escape is well formed.
constexpr std::string_view firstMalformedEscape(std::string_view text) {
  for (std::size_t pos = text.find('%'); pos != std::string_view::npos;
       pos = text.find('%', pos + 1)) {
    if (!beginsWithEscape(text.substr(pos))) return text.substr(pos, 3);
  }
  return {};
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_URL_ESCAPE_H_
