// The printable characters: the graphic ones and the ASCII space, as sorted code point ranges.
#ifndef ISSUE_REPORT_BASE_PRINTABLE_TABLE_H_
#define ISSUE_REPORT_BASE_PRINTABLE_TABLE_H_

#include <span>

namespace base {

struct CodeRange {
  char32_t first, last;
};

extern const std::span<const CodeRange> kPrintableRanges;

}  // namespace base

#endif  // ISSUE_REPORT_BASE_PRINTABLE_TABLE_H_
