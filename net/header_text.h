// Reading the text of header fields: names and tokens compare without regard to ASCII letter
// case, and values are trimmed of blanks.
#ifndef ISSUE_REPORT_NET_HEADER_TEXT_H_
#define ISSUE_REPORT_NET_HEADER_TEXT_H_

#include <algorithm>
#include <string_view>

#include "base/case_rule.h"

namespace net {

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return base::lowerAscii(x) == base::lowerAscii(y); });
}

// Returns whether `c` is a blank: a space or a horizontal tab.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace net

#endif  // ISSUE_REPORT_NET_HEADER_TEXT_H_
