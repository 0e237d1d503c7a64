// The date-time of an issue's creation, read from its RFC 3339 text.
//
// The reader walks the text element by element, left to right, against the expected form
// YYYY-MM-DDThh:mm:ss[.s]TZD and reports the first element that does not fit, naming it by
// its token in that form ("YYYY", "-", "MM", ..., "TZD"). A number out of range fails as soon
// as it is read; a day that does not fit its month is found only after the whole text has been
// read. Nothing is interpreted: a backslash is an ordinary, invalid byte.
#ifndef ISSUE_REPORT_GITHUB_DATETIME_H_
#define ISSUE_REPORT_GITHUB_DATETIME_H_

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace github {

// The zone a date-time was written in.
enum class Zone : std::uint8_t {
  kUnset,  // the zero value: no date-time was stored
  kUTC,    // written with Z
  kLocal,  // written with an offset that the local zone has at that instant
  kFixed,  // written with any other offset; a zone with no name
};

// An instant with nanosecond resolution, and the zone it was written in.
struct DateTime {
  std::int64_t unix_seconds = 0;    // seconds since 1970-01-01T00:00:00Z
  std::int32_t nanoseconds = 0;     // 0 to 999999999
  std::int32_t offset_seconds = 0;  // the zone's offset east of UTC
  Zone zone = Zone::kUnset;

  bool isZero() const { return zone == Zone::kUnset; }
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Returns the date-time that `text` writes, or the failure that names the first element that
// does not fit. `text` is the raw bytes between the quotes of a JSON string.
base::Result<DateTime> parseDateTime(std::string_view text);

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_DATETIME_H_
