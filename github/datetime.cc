// The date-time reader. A cursor walks the text through the element table below, left to right.
// The first element that does not fit stops the walk with a Failure that holds only the element,
// the kind of fault and where the element began; the message is built from it afterwards. So a
// text that fits allocates nothing.
#include "github/datetime.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/error.h"
#include "platform/clock.h"

namespace github {
namespace {

// The elements of a date-time, in the order they are written.
enum Element : std::uint8_t {
  kYear,
  kYearDash,
  kMonth,
  kMonthDash,
  kDay,
  kTimeMark,
  kHour,
  kHourColon,
  kMinute,
  kMinuteColon,
  kSecond,
  kZone,  // after the optional fraction, which never fails on its own
  kElementCount,
};

// How an element is written, and its words in messages. A separator is one fixed byte; a number
// is a run of digits with a range that is checked as soon as it is read.
struct ElementRule {
  std::string_view token;  // the element in the expected form
  std::string_view name;   // the element in "<name> out of range"
  char separator;          // the separator's byte; '\0' for a number
  std::uint8_t min_digits;
  std::uint8_t max_digits;
  std::int16_t min_value;
  std::int16_t max_value;
};

constexpr std::array<ElementRule, kElementCount> kElements = {{
    {"YYYY", "year", '\0', 4, 4, 0, 9999},
    {"-", "", '-', 0, 0, 0, 0},
    {"MM", "month", '\0', 2, 2, 1, 12},
    {"-", "", '-', 0, 0, 0, 0},
    // Only days that fit no month fail here; the fit to the month is checked once the whole
    // text has been read.
    {"DD", "day", '\0', 2, 2, 1, 31},
    {"T", "", 'T', 0, 0, 0, 0},
    {"hh", "hour", '\0', 1, 2, 0, 23},
    {":", "", ':', 0, 0, 0, 0},
    {"mm", "minute", '\0', 2, 2, 0, 59},
    {":", "", ':', 0, 0, 0, 0},
    {"ss", "second", '\0', 2, 2, 0, 59},
    {"TZD", "", '\0', 0, 0, 0, 0},
}};

// The fixed pieces of the messages.
namespace phrase {
constexpr std::string_view kExpectedForm = "YYYY-MM-DDThh:mm:ss[.s]TZD";
constexpr std::string_view kParsingTime = "parsing time ";
constexpr std::string_view kAs = " as ";
constexpr std::string_view kCannotParse = ": cannot parse ";
constexpr std::string_view kBeforeName = ": ";
constexpr std::string_view kOutOfRange = " out of range";
constexpr std::string_view kExtraText = ": extra text: ";
}  // namespace phrase

enum class Fault : std::uint8_t { kCannotParse, kOutOfRange, kExtraText };

// The first thing in the text that does not fit.
struct Failure {
  Fault fault;
  Element element;
  std::size_t at;  // where the failing element, or the extra text, begins
};

// A read position in the text; reading past the end finds nothing.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == text_.size(); }

  // Returns whether the byte `ahead` bytes on is `byte`.
  bool isAt(char byte, std::size_t ahead = 0) const {
    return ahead < text_.size() - pos_ && text_[pos_ + ahead] == byte;
  }

  // Returns whether the byte `ahead` bytes on is an ASCII digit.
  bool digitAt(std::size_t ahead = 0) const {
    return ahead < text_.size() - pos_ && base::isDigit(text_[pos_ + ahead]);
  }

  // Takes `byte` if it is next; returns whether it did.
  bool take(char byte) {
    if (!isAt(byte)) return false;
    ++pos_;
    return true;
  }

  // Steps over the next byte, which must exist.
  void advance() { ++pos_; }

  // Takes the next byte, which must be a digit; returns its value.
  int takeDigit() { return text_[pos_++] - '0'; }

  // Takes up to `max_digits` digits; returns their value, or nullopt when fewer than
  // `min_digits` are there.
  std::optional<int> takeNumber(std::size_t min_digits, std::size_t max_digits) {
    int value = 0;
    std::size_t count = 0;
    for (; count < max_digits && digitAt(); ++count) value = value * 10 + takeDigit();
    if (count < min_digits) return std::nullopt;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The numbers of a date-time as written.
struct Fields {
  std::array<int, kZone> numbers{};  // by Element; the separators' slots stay 0
  std::int32_t nanoseconds = 0;
  std::optional<std::int32_t> offset_minutes;  // nullopt for Z
};

// Reads the separator or number `element` into `value`; returns the failure if it does not fit.
std::optional<Failure> readElement(Cursor& cursor, Element element, int& value) {
  const ElementRule& rule = kElements[element];
  const std::size_t start = cursor.pos();
  if (rule.separator != '\0') {
    if (cursor.take(rule.separator)) return std::nullopt;
    return Failure{Fault::kCannotParse, element, start};
  }
  const std::optional<int> number = cursor.takeNumber(rule.min_digits, rule.max_digits);
  if (!number) return Failure{Fault::kCannotParse, element, start};
  if (*number < rule.min_value || *number > rule.max_value) {
    return Failure{Fault::kOutOfRange, element, start};
  }
  value = *number;
  return std::nullopt;
}

// Reads an optional fraction (a full stop or comma and at least one digit) and returns its
// nanoseconds. A separator without a digit after it is no fraction and is left unread.
std::int32_t readFraction(Cursor& cursor) {
  if (!(cursor.isAt('.') || cursor.isAt(',')) || !cursor.digitAt(1)) return 0;
  cursor.advance();
  constexpr int kDigitsKept = 9;
  std::int32_t nanoseconds = 0;
  int digits = 0;
  for (; cursor.digitAt(); ++digits) {
    const int digit = cursor.takeDigit();
    if (digits < kDigitsKept) nanoseconds = nanoseconds * 10 + digit;
  }
  for (; digits < kDigitsKept; ++digits) nanoseconds *= 10;
  return nanoseconds;
}

// Reads the zone: Z, or a sign and hh:mm where each pair may be any two digits. Returns false
// when it is neither.
bool readZone(Cursor& cursor, std::optional<std::int32_t>& offset_minutes) {
  if (cursor.take('Z')) return true;
  int sign = 1;
  if (cursor.take('-')) {
    sign = -1;
  } else if (!cursor.take('+')) {
    return false;
  }
  const std::optional<int> hours = cursor.takeNumber(2, 2);
  if (!hours || !cursor.take(':')) return false;
  const std::optional<int> minutes = cursor.takeNumber(2, 2);
  if (!minutes) return false;
  offset_minutes = sign * (*hours * 60 + *minutes);
  return true;
}

// Returns whether February of `year` has 29 days.
constexpr bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Returns the last day of `month` (1 to 12) in `year`.
int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// Returns the days from 0000-01-01 to January 1 of `year` (0 to 9999) in the Gregorian
// calendar, which counts year 0 as a leap year.
constexpr std::int64_t daysBeforeYear(int year) {
  const int leap_years = (year + 3) / 4 - (year + 99) / 100 + (year + 399) / 400;
  return std::int64_t{year} * 365 + leap_years;
}

// Returns the days from 1970-01-01 to the date; negative before it.
std::int64_t daysSinceEpoch(int year, int month, int day) {
  constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                    181, 212, 243, 273, 304, 334};
  int day_of_year = kDaysBeforeMonth[static_cast<std::size_t>(month - 1)] + day - 1;
  if (month > 2 && isLeapYear(year)) ++day_of_year;
  return daysBeforeYear(year) - daysBeforeYear(1970) + day_of_year;
}

// Reads the whole text into `fields`; returns the first failure, or nullopt when it all fits.
std::optional<Failure> readFields(std::string_view text, Fields& fields) {
  Cursor cursor(text);
  for (std::size_t i = kYear; i < kZone; ++i) {
    const auto element = static_cast<Element>(i);
    if (auto failure = readElement(cursor, element, fields.numbers[i])) return failure;
  }
  fields.nanoseconds = readFraction(cursor);
  const std::size_t zone_start = cursor.pos();
  if (!readZone(cursor, fields.offset_minutes)) {
    return Failure{Fault::kCannotParse, kZone, zone_start};
  }
  if (!cursor.atEnd()) return Failure{Fault::kExtraText, kZone, cursor.pos()};
  if (fields.numbers[kDay] > daysInMonth(fields.numbers[kYear], fields.numbers[kMonth])) {
    return Failure{Fault::kOutOfRange, kDay, 0};
  }
  return std::nullopt;
}

// The form nearly every date-time takes, in UTC and without a fraction: 'd' stands for a digit,
// every other byte for itself. A text of this form is read in one go, its digits judged eight
// bytes at a time; any other text, and one whose numbers are out of range, goes the element walk
// above, which tells the first fault.
constexpr std::string_view kCommonForm = "dddd-dd-ddTdd:dd:ddZ";
constexpr std::size_t kWordBytes = 8;
// The starts of the three words that cover the form, the last overlapping the one before.
constexpr std::array<std::size_t, 3> kWordStarts = {0, kWordBytes, kCommonForm.size() - kWordBytes};

// For one word of the form: the bits a byte must have as given (a digit's high half, 0x3_,
// and every bit of a fixed byte), those bits' values, and what is added to each digit so that
// only 0x30 to 0x39 keep a high half of 3.
struct WordRule {
  std::uint64_t kept = 0;
  std::uint64_t want = 0;
  std::uint64_t digit_carry = 0;
};

constexpr std::array<WordRule, kWordStarts.size()> kWordRules = [] {
  std::array<WordRule, kWordStarts.size()> rules{};
  for (std::size_t w = 0; w < kWordStarts.size(); ++w) {
    for (std::size_t i = 0; i < kWordBytes; ++i) {
      const char c = kCommonForm[kWordStarts.at(w) + i];
      const unsigned shift = 8 * static_cast<unsigned>(i);
      const bool digit = c == 'd';
      rules.at(w).kept |= std::uint64_t{digit ? 0xF0U : 0xFFU} << shift;
      rules.at(w).want |= std::uint64_t{digit ? 0x30U : static_cast<unsigned char>(c)} << shift;
      if (digit) rules.at(w).digit_carry |= std::uint64_t{0x06} << shift;
    }
  }
  return rules;
}();

// Returns the eight bytes at p as one little-endian word, from one load.
std::uint64_t wordAt(const char* p) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t word = 0;
  std::memcpy(&word, p, kWordBytes);
  return word;
}

// Whether `word` fits its rule: each fixed byte as given, each digit 0 to 9. A byte above 0xF9
// may carry into the next one, but it has failed the first test already.
constexpr bool fitsWord(std::uint64_t word, const WordRule& rule) {
  return ((word & rule.kept) == rule.want) & (((word + rule.digit_carry) & rule.kept) == rule.want);
}

// Returns the number that the `count` digits at `at` of `text` write.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[at + i] - '0');
  return value;
}

// Reads a text of the common form into `fields`; false when it is not of that form or a number
// is out of range, which the element walk then reports.
bool readCommonForm(std::string_view text, Fields& fields) {
  if (text.size() != kCommonForm.size()) return false;
  bool fits = true;
  for (std::size_t w = 0; w < kWordStarts.size(); ++w) {
    fits &= fitsWord(wordAt(text.data() + kWordStarts.at(w)), kWordRules.at(w));
  }
  if (!fits) return false;
  auto& n = fields.numbers;
  n[kYear] = digitsAt(text, 0, 4);
  n[kMonth] = digitsAt(text, 5, 2);
  n[kDay] = digitsAt(text, 8, 2);
  n[kHour] = digitsAt(text, 11, 2);
  n[kMinute] = digitsAt(text, 14, 2);
  n[kSecond] = digitsAt(text, 17, 2);
  for (const Element element : {kMonth, kDay, kHour, kMinute, kSecond}) {
    const ElementRule& rule = kElements[element];
    if (n[element] < rule.min_value || n[element] > rule.max_value) return false;
  }
  return n[kDay] <= daysInMonth(n[kYear], n[kMonth]);
}

// Returns the instant that the fields describe, with its zone.
DateTime toDateTime(const Fields& fields) {
  const auto& n = fields.numbers;
  const int second_of_day = n[kHour] * 3600 + n[kMinute] * 60 + n[kSecond];
  const std::int64_t wall_seconds =
      daysSinceEpoch(n[kYear], n[kMonth], n[kDay]) * 86400 + second_of_day;
  DateTime result;
  result.nanoseconds = fields.nanoseconds;
  if (!fields.offset_minutes) {
    result.unix_seconds = wall_seconds;
    result.zone = Zone::kUTC;
    return result;
  }
  result.offset_seconds = *fields.offset_minutes * 60;
  result.unix_seconds = wall_seconds - result.offset_seconds;
  result.zone = platform::localOffsetAt(result.unix_seconds) == result.offset_seconds
                    ? Zone::kLocal
                    : Zone::kFixed;
  return result;
}

// Appends `text` between double quotes, with a backslash before every double quote and
// backslash, and every byte below 0x20 or above 0x7F as \x and two lower-case hex digits.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7F) {
      out += "\\x";
      base::appendHex(out, byte, 2);
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Returns the message that reports `failure` in `text`.
std::string failureMessage(std::string_view text, const Failure& failure) {
  std::string message(phrase::kParsingTime);
  appendQuoted(message, text);
  switch (failure.fault) {
  case Fault::kCannotParse:
    message += phrase::kAs;
    appendQuoted(message, phrase::kExpectedForm);
    message += phrase::kCannotParse;
    appendQuoted(message, text.substr(failure.at));
    message += phrase::kAs;
    appendQuoted(message, kElements[failure.element].token);
    break;
  case Fault::kOutOfRange:
    message += phrase::kBeforeName;
    message += kElements[failure.element].name;
    message += phrase::kOutOfRange;
    break;
  case Fault::kExtraText:
    message += phrase::kExtraText;
    appendQuoted(message, text.substr(failure.at));
    break;
  }
  return message;
}

}  // namespace

base::Result<DateTime> parseDateTime(std::string_view text) {
  Fields fields;
  if (readCommonForm(text, fields)) return toDateTime(fields);
  fields = Fields{};
  if (const std::optional<Failure> failure = readFields(text, fields)) {
    return base::Error{failureMessage(text, *failure)};
  }
  return toDateTime(fields);
}

}  // namespace github
