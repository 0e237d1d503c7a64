#include "platform/clock.h"

// <time.h> rather than <ctime>: localtime_r, tzset and tm_gmtoff are POSIX and BSD additions.
#include <time.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace platform {
namespace {

// localtime_r need not read the TZ setting itself, so it is read once here. A process that
// changes TZ later calls tzset itself, as the tests do.
void loadZoneSettingOnce() {
  static const bool kRead = [] {
    tzset();
    return true;
  }();
  static_cast<void>(kRead);
}

// Returns whether `value` lies in the range of To.
template <typename To, typename From>
bool fits(From value) {
  return value >= std::numeric_limits<To>::min() && value <= std::numeric_limits<To>::max();
}

}  // namespace

LocalTime localTimeNow() {
  const time_t now = time(nullptr);
  struct tm parts {};
  if (localtime_r(&now, &parts) == nullptr) gmtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::optional<std::int32_t> localOffsetAt(std::int64_t unix_seconds) {
  loadZoneSettingOnce();
  if (!fits<time_t>(unix_seconds)) return std::nullopt;
  const auto instant = static_cast<time_t>(unix_seconds);
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
  if (!fits<std::int32_t>(local.tm_gmtoff)) return std::nullopt;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace platform
