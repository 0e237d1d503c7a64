// Percent escapes in URLs.
#ifndef ISSUE_REPORT_BASE_URL_ESCAPE_H_
#define ISSUE_REPORT_BASE_URL_ESCAPE_H_

#include <string_view>

namespace base {

// Returns whether c is a hexadecimal digit: 0-9, a-f, A-F.
constexpr bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns the first "%" in `text` that two hexadecimal digits do not follow, with up to two
// bytes after it; empty when every escape is well formed.
constexpr std::string_view firstMalformedEscape(std::string_view text) {
  for (std::size_t pos = text.find('%'); pos != std::string_view::npos;
       pos = text.find('%', pos + 1)) {
    if (pos + 2 >= text.size() || !isHexDigit(text[pos + 1]) || !isHexDigit(text[pos + 2])) {
      return text.substr(pos, 3);
    }
  }
  return {};
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_URL_ESCAPE_H_
