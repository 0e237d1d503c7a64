/*
 * Reads the clock and the time zone through the Windows API. localTimeNow returns the wall-clock
 * fields of the present moment. localOffsetAt takes any moment as Unix seconds, converts it to
 * FILETIME, then to UTC and local calendar fields and back, and returns the difference between the
 * two in seconds.
 */
#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns
// Seconds from 1601-01-01, where FILETIME starts, to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 11'644'473'600;
// SYSTEMTIME ends with the year 30827.
constexpr std::int64_t kLastSecond = 910'692'730'085;

std::int64_t secondsOf(const FILETIME& time) {
  const std::uint64_t ticks =
      (std::uint64_t{time.dwHighDateTime} << 32U) | std::uint64_t{time.dwLowDateTime};
  return static_cast<std::int64_t>(ticks / kTicksPerSecond);
}

}  // namespace

LocalTime localTimeNow() {
  SYSTEMTIME now{};
  TIME_ZONE_INFORMATION zone{};
  if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) {
    ::GetSystemTime(&now);  // no zone setting to be read: UTC
  } else {
    ::GetLocalTime(&now);
  }
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::optional<std::int32_t> localOffsetAt(std::int64_t unix_seconds) {
  // Checked before any arithmetic: inside these bounds the sum below is never negative and its
  // tick count stays under 2^63.
  if (unix_seconds < -kUnixEpochInFileTime || unix_seconds > kLastSecond) return std::nullopt;
  const auto ticks =
      static_cast<std::uint64_t>(unix_seconds + kUnixEpochInFileTime) * kTicksPerSecond;
  // The first cast keeps the low 32 bits of the tick count, the second the high 32.
  const FILETIME utc_file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32U)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FILETIME local_file{};
  // Each call fills the input of the next, so the order matters and the first failure ends the
  // chain. The null zone means the machine's current one.
  if (::FileTimeToSystemTime(&utc_file, &utc) == FALSE ||
      ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == FALSE ||
      ::SystemTimeToFileTime(&local, &local_file) == FALSE) {
    return std::nullopt;
  }
  // Positive east of UTC: one hour ahead gives 3600.
  return static_cast<std::int32_t>(secondsOf(local_file) - secondsOf(utc_file));
}

}  // namespace platform
