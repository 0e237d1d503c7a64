// Walking a list whose elements are separated by commas, as header fields and the compiler's
// target options write them.
#ifndef ISSUE_REPORT_BASE_COMMA_LIST_H_
#define ISSUE_REPORT_BASE_COMMA_LIST_H_

#include <cstddef>
#include <string_view>

namespace base {

// Calls `each` with every element of `list` in order, untrimmed, up to the first for which it
// returns false; returns whether it returned true for all. A list of n commas has n + 1
// elements, empty ones included: an empty list has one, empty.
template <typename Each>
constexpr bool everyListElement(std::string_view list, Each each) {
  for (;;) {
    const std::size_t comma = list.find(',');
    if (!each(list.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// Returns whether `name` is one of the elements of `list`.
constexpr bool listHolds(std::string_view list, std::string_view name) {
  return !everyListElement(list, [name](std::string_view element) { return element != name; });
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_COMMA_LIST_H_
