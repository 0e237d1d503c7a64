// What the scanner learns about each array and object, for the cursor to skip them whole.
#ifndef ISSUE_REPORT_JSON_CONTAINERS_H_
#define ISSUE_REPORT_JSON_CONTAINERS_H_

#include <cstdint>
#include <vector>

namespace json {

// The length of an array or object whose closing byte has not been read yet.
inline constexpr std::uint32_t kStillOpen = UINT32_MAX;

// One array or object of the value, in the order of their opening bytes.
struct Container {
  // From the opening byte to the closing one; 0 when that does not fit (4 GiB or beyond).
  std::uint32_t length;
  // The arrays and objects inside it, at any depth; the next one after it comes that many later.
  std::uint32_t inner;
};

using Containers = std::vector<Container>;

}  // namespace json

#endif  // ISSUE_REPORT_JSON_CONTAINERS_H_
