// The local clock: the system's time-zone setting as this process sees it.
#ifndef ISSUE_REPORT_PLATFORM_CLOCK_H_
#define ISSUE_REPORT_PLATFORM_CLOCK_H_

#include <cstdint>
#include <optional>

namespace platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// Returns the local date and time now (UTC where the local zone cannot be told).
LocalTime localTimeNow();

// Returns the local zone's offset east of UTC in seconds at the instant, or nullopt where it
// cannot be told (an instant the system cannot represent or convert).
std::optional<std::int32_t> localOffsetAt(std::int64_t unix_seconds);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_CLOCK_H_
