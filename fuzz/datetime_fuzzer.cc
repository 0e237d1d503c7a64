// Reads arbitrary bytes as a date-time and compares the outcome with a second reading of the same
// form, written here in another way. Checks, beyond the absence of crashes:
// - the outcome is a date-time or a failure, as the second reading says; a failure's message is
//   the one that names the first element that does not fit, and is ASCII without control bytes;
// - a date-time's instant is the one its digits give (counted with another calendar algorithm),
//   its nanoseconds are the fraction's first nine digits scaled up, Z gives UTC with offset 0 and
//   an offset gives the local zone exactly when the local zone has that offset at that instant.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "github/datetime.h"
#include "platform/clock.h"

namespace {

// Returns the days from 1970-01-01 to the date of the proleptic Gregorian calendar, by whole
// 400-year eras counted from March.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::int64_t lastDayOf(std::int64_t year, std::int64_t month) {
  const std::int64_t next =
      month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, month + 1, 1);
  return next - daysFromCivil(year, month, 1);
}

// The text between double quotes, with \" and \\, and every byte below 0x20 or above 0x7F as
// \x and two lower-case hex digits.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7F) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + "\"";
}

constexpr std::string_view kForm = "YYYY-MM-DDThh:mm:ss[.s]TZD";

// What the text should give: a message, or the instant and its parts.
struct Expected {
  std::string message;  // empty for a date-time
  std::int64_t unix_seconds = 0;
  std::int32_t nanoseconds = 0;
  std::optional<std::int32_t> offset_minutes;  // nullopt for Z
};

// The second reading: one member function per element, each returning false at the first
// element that does not fit, after setting the message.
class Reading {
 public:
  explicit Reading(std::string_view text) : text_(text) {}

  Expected run() && {
    if (readDate() && readTime() && readZoneAndEnd()) checkDay();
    return expected_;
  }

 private:
  bool digitAt(std::size_t at) const {
    return at < text_.size() && text_[at] >= '0' && text_[at] <= '9';
  }

  bool cannotParse(std::size_t at, std::string_view token) {
    expected_.message = "parsing time " + quoted(text_) + " as " + quoted(kForm) +
                        ": cannot parse " + quoted(text_.substr(at)) + " as " + quoted(token);
    return false;
  }

  bool outOfRange(std::string_view name) {
    expected_.message =
        "parsing time " + quoted(text_) + ": " + std::string(name) + " out of range";
    return false;
  }

  bool separator(char byte, std::string_view token) {
    if (pos_ < text_.size() && text_[pos_] == byte) {
      ++pos_;
      return true;
    }
    return cannotParse(pos_, token);
  }

  // Reads `min` to `max` digits (as many as there are) in [low, high] into `value`.
  bool number(std::size_t min, std::size_t max, int low, int high, std::string_view token,
              std::string_view name, int& value) {
    std::size_t count = 0;
    while (count < max && digitAt(pos_ + count)) ++count;
    if (count < min) return cannotParse(pos_, token);
    value = std::stoi(std::string(text_.substr(pos_, count)));
    if (value < low || value > high) return outOfRange(name);
    pos_ += count;
    return true;
  }

  bool readDate() {
    return number(4, 4, 0, 9999, "YYYY", "year", year_) && separator('-', "-") &&
           number(2, 2, 1, 12, "MM", "month", month_) && separator('-', "-") &&
           number(2, 2, 1, 31, "DD", "day", day_) && separator('T', "T");
  }

  bool readTime() {
    if (!(number(1, 2, 0, 23, "hh", "hour", hour_) && separator(':', ":") &&
          number(2, 2, 0, 59, "mm", "minute", minute_) && separator(':', ":") &&
          number(2, 2, 0, 59, "ss", "second", second_))) {
      return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == ',') && digitAt(pos_ + 1)) {
      std::string digits;
      for (++pos_; digitAt(pos_); ++pos_) digits += text_[pos_];
      digits.resize(9, '0');
      expected_.nanoseconds = std::stoi(digits);
    }
    return true;
  }

  bool readZoneAndEnd() {
    const std::size_t zone = pos_;
    const std::string_view rest = text_.substr(zone);
    std::size_t length = 0;
    if (rest.starts_with('Z')) {
      length = 1;
    } else if (rest.size() >= 6 && (rest[0] == '+' || rest[0] == '-') && digitAt(zone + 1) &&
               digitAt(zone + 2) && rest[3] == ':' && digitAt(zone + 4) && digitAt(zone + 5)) {
      const int minutes = std::stoi(std::string(rest.substr(1, 2))) * 60 +
                          std::stoi(std::string(rest.substr(4, 2)));
      expected_.offset_minutes = rest[0] == '-' ? -minutes : minutes;
      length = 6;
    } else {
      return cannotParse(zone, "TZD");
    }
    if (rest.size() > length) {
      expected_.message =
          "parsing time " + quoted(text_) + ": extra text: " + quoted(rest.substr(length));
      return false;
    }
    return true;
  }

  void checkDay() {
    if (day_ > lastDayOf(year_, month_)) {
      outOfRange("day");
      return;
    }
    const std::int64_t wall = daysFromCivil(year_, month_, day_) * 86400 +
                              std::int64_t{hour_} * 3600 + std::int64_t{minute_} * 60 + second_;
    expected_.unix_seconds = wall - std::int64_t{expected_.offset_minutes.value_or(0)} * 60;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  Expected expected_;
};

void checkMessage(std::string_view message, const Expected& expected) {
  fuzz::check(!message.empty(), "a failure has a message");
  fuzz::check(!expected.message.empty(), "a text that fits the form is accepted");
  fuzz::check(message == expected.message, "the message names the first element that does not fit");
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::check(byte >= 0x20 && byte < 0x80, "the message is ASCII, with no byte below 0x20");
  }
}

void checkDateTime(const github::DateTime& got, const Expected& expected) {
  fuzz::check(expected.message.empty(), "a text that does not fit the form is refused");
  fuzz::check(got.unix_seconds == expected.unix_seconds, "the instant is the one the digits give");
  fuzz::check(got.nanoseconds == expected.nanoseconds,
              "the nanoseconds are the first nine fraction digits");
  fuzz::check(got.nanoseconds >= 0 && got.nanoseconds <= 999'999'999, "nanoseconds in range");
  if (!expected.offset_minutes) {
    fuzz::check(got.zone == github::Zone::kUTC && got.offset_seconds == 0, "Z gives UTC");
    return;
  }
  fuzz::check(got.offset_seconds == *expected.offset_minutes * 60, "the offset as written");
  const bool local = platform::localOffsetAt(got.unix_seconds) == got.offset_seconds;
  fuzz::check(got.zone == (local ? github::Zone::kLocal : github::Zone::kFixed),
              "the local zone exactly when it has the written offset");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  const Expected expected = Reading(text).run();
  const base::Result<github::DateTime> got = github::parseDateTime(text);
  if (got) {
    checkDateTime(*got, expected);
  } else {
    checkMessage(got.error().message, expected);
  }
  return 0;
}
