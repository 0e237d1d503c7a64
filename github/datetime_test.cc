/*
 * Checks github::parseDateTime by feeding it texts and comparing the stored instant, offset and
 * zone, or the whole failure message. Two tests walk tables of accepted texts and one a table of
 * rejected texts, while the last two derive their texts in code, as prefixes of one text and as
 * one-byte changes of another. Where an offset is judged against the local zone, a guard sets TZ
 * first and must outlive the parsing. The other tests do not look at a zone that depends on the
 * machine, so they set none.
 */
#include "github/datetime.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <stdlib.h>  // setenv, unsetenv: POSIX
#include <time.h>    // tzset: POSIX
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using github::parseDateTime;
using github::Zone;
using namespace std::string_view_literals;

#ifndef _WIN32
// Sets the local time zone for the life of the guard, then restores the earlier setting.
class ScopedTimeZone {
 public:
  // TZ belongs to the whole process, so a guard may live only while no other thread reads or
  // changes the environment. Guards that overlap must end in the reverse order of their making, or
  // the wrong setting is left behind.
  explicit ScopedTimeZone(const char* tz) {
    // The text is copied because the pointer from getenv may not survive the setenv below. When TZ
    // is not set, old_ stays without a value.
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own copy of the zone rules, and localtime_r need not look at TZ
    // again. Without this call a conversion could still use the earlier zone.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // An unset TZ is restored by removing it, since a TZ set to an empty text is a setting of
      // its own and not the system's default.
      unsetenv("TZ");
    }
    // Rereads the restored setting, so that tests run later in this process do not inherit this
    // zone.
    tzset();
  }
  // A copy would restore the setting a second time, perhaps while a later guard is in force.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};
#endif

// An accepted text and the four values it must give. The offset is subtracted from the written
// time to reach the instant: 12:34:56 on 2023-06-15 is 1686832496 in UTC, so with -05:30 (-19800
// seconds) it is 1686832496 + 19800 = 1686852296.
struct AcceptCase {
  std::string_view name, in;
  std::int64_t unix_seconds;
  // The fraction scaled to nine digits: .5 gives 500000000. Later digits are dropped, so
  // .1234567899999 gives 123456789, where rounding would give 123456790.
  std::int32_t nanoseconds;
  // Hours * 3600 + minutes * 60, with the sign of the text and no upper limit but the two digits
  // of each: +99:99 gives 356400 + 5940 = 362340.
  std::int32_t offset_seconds;
  Zone zone;
};

// Read with the local zone at UTC, so that an offset of zero is the local zone's (on Windows a
// process cannot choose its zone: the tests there run where the system's zone is UTC).
constexpr AcceptCase kAcceptCases[] = {
    {"epoch", "1970-01-01T00:00:00Z", 0, 0, 0, Zone::kUTC},
    {"one-digit hour", "2023-06-15T1:02:03Z", 1686790923, 0, 0, Zone::kUTC},
    {"full stop fraction scaled up", "2023-06-15T12:34:56.5Z", 1686832496, 500000000, 0,
     Zone::kUTC},
    {"comma fraction", "2023-06-15T12:34:56,123456789Z", 1686832496, 123456789, 0, Zone::kUTC},
    {"digits past nine cut, not rounded", "2023-06-15T12:34:56.1234567899999Z", 1686832496,
     123456789, 0, Zone::kUTC},
    {"negative offset", "2023-06-15T12:34:56-05:30", 1686852296, 0, -19800, Zone::kFixed},
    {"offset of 24 hours", "2023-06-15T00:00:00+24:00", 1686700800, 0, 86400, Zone::kFixed},
    {"offset 99:99", "2023-06-15T00:00:00+99:99", 1686424860, 0, 362340, Zone::kFixed},
    {"zero offset is the local zone", "2023-06-15T12:34:56+00:00", 1686832496, 0, 0, Zone::kLocal},
    {"29 February 2024", "2024-02-29T00:00:00Z", 1709164800, 0, 0, Zone::kUTC},
    {"1 March 2024", "2024-03-01T00:00:00Z", 1709251200, 0, 0, Zone::kUTC},
    {"29 February 2000", "2000-02-29T00:00:00Z", 951782400, 0, 0, Zone::kUTC},
    {"year 0000", "0000-01-01T00:00:00Z", -62167219200, 0, 0, Zone::kUTC},
    {"1 March 0000, after a leap day", "0000-03-01T00:00:00Z", -62162035200, 0, 0, Zone::kUTC},
    {"last instant of 9999", "9999-12-31T23:59:59.999999999Z", 253402300799, 999999999, 0,
     Zone::kUTC},
};

TEST(ParseDateTime, Accepts) {
#ifndef _WIN32
  // The guard needs a name to last until the end of the test; an unnamed one would restore TZ
  // before the first case is parsed.
  const ScopedTimeZone utc("UTC0");
#endif
  for (const AcceptCase& c : kAcceptCases) {
    SCOPED_TRACE(c.name);
    const auto got = parseDateTime(c.in);
    // The message is evaluated only when the check fails, so error() is not asked of a result that
    // holds a value.
    EXPECT_TRUE(got.has_value()) << got.error().message;
    // EXPECT_TRUE does not end the test. A failed case has no value to read, so it is left here
    // and the remaining cases still run.
    if (!got) continue;
    EXPECT_EQ(got->unix_seconds, c.unix_seconds);
    EXPECT_EQ(got->nanoseconds, c.nanoseconds);
    EXPECT_EQ(got->offset_seconds, c.offset_seconds);
    EXPECT_EQ(got->zone, c.zone);
  }
}

#ifndef _WIN32
// A text and the zone it must be given. The instant and the offset are not compared here, as the
// table of accepted texts covers them.
struct ZoneCase {
  std::string_view name, in;
  Zone zone;
};

// Eastern time: -05:00, and -04:00 from 2024-03-10T07:00:00Z.
constexpr ZoneCase kEasternZoneCases[] = {
    {"winter offset in winter", "2024-01-15T12:00:00-05:00", Zone::kLocal},
    {"winter offset in summer", "2024-07-15T12:00:00-05:00", Zone::kFixed},
    {"summer offset in summer", "2024-07-15T12:00:00-04:00", Zone::kLocal},
    {"last second of winter time", "2024-03-10T01:59:59-05:00", Zone::kLocal},
    // 07:30Z, though the wall clock reads a winter time of day.
    {"winter offset just after the change", "2024-03-10T02:30:00-05:00", Zone::kFixed},
    {"Z is UTC, not local", "2024-01-15T12:00:00Z", Zone::kUTC},
};

TEST(ParseDateTime, LocalZoneIsJudgedAtTheInstant) {
  // In a POSIX TZ rule a positive number lies west of UTC, so EST5 is -05:00. Summer time begins
  // on the second Sunday of March at 02:00 by default, which in 2024 is 10 March at 07:00Z. Hence
  // 01:59:59-05:00 is 06:59:59Z, still winter, while 02:30:00-05:00 is 07:30Z, when the local
  // offset is already -04:00.
  const ScopedTimeZone eastern("EST5EDT,M3.2.0,M11.1.0");
  for (const ZoneCase& c : kEasternZoneCases) {
    SCOPED_TRACE(c.name);
    const auto got = parseDateTime(c.in);
    EXPECT_TRUE(got.has_value()) << got.error().message;
    if (!got) continue;
    EXPECT_EQ(got->zone, c.zone);
  }
}
#endif

// A rejected text and its complete message. A mismatch quotes the text, the expected form, the
// rest of the text from the failing element on, and that element's token; a range failure or extra
// text leaves the expected form out.
struct RejectCase {
  std::string_view name, in, want;
};

// In a raw literal a backslash stands for itself, so the wanted \x09 is four characters while the
// \t of its input is one byte. The NUL case needs the sv suffix, because a view made from a plain
// literal would end before the NUL and the text would be valid.
constexpr RejectCase kRejectCases[] = {
    // Elements that do not match.
    {"empty", "", R"(parsing time "" as "YYYY-MM-DDThh:mm:ss[.s]TZD": cannot parse "" as "YYYY")"},
    {"three-digit year", "123-06-15T12:00:00Z",
     R"(parsing time "123-06-15T12:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "123-06-15T12:00:00Z" as "YYYY")"},
    {"slash for hyphen", "2023/06/15T12:00:00Z",
     R"(parsing time "2023/06/15T12:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "/06/15T12:00:00Z" as "-")"},
    {"one-digit month", "2023-6-15T12:00:00Z",
     R"(parsing time "2023-6-15T12:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "6-15T12:00:00Z" as "MM")"},
    {"one-digit day", "2023-06-5T12:00:00Z",
     R"(parsing time "2023-06-5T12:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "5T12:00:00Z" as "DD")"},
    {"lower-case t", "2023-06-15t12:00:00Z",
     R"(parsing time "2023-06-15t12:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "t12:00:00Z" as "T")"},
    {"no hour", "2023-06-15T:00:00Z",
     R"(parsing time "2023-06-15T:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse ":00:00Z" as "hh")"},
    {"three-digit hour", "2023-06-15T123:00:00Z",
     R"(parsing time "2023-06-15T123:00:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "3:00:00Z" as ":")"},
    {"one-digit minute", "2023-06-15T12:5:00Z",
     R"(parsing time "2023-06-15T12:5:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "5:00Z" as "mm")"},
    {"no seconds", "2023-06-15T12:00Z",
     R"(parsing time "2023-06-15T12:00Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "Z" as ":")"},

    // The zone, and what may follow it.
    {"no zone", "2023-06-15T12:00:00",
     R"(parsing time "2023-06-15T12:00:00" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "" as "TZD")"},
    {"lower-case z", "2023-06-15T12:00:00z",
     R"(parsing time "2023-06-15T12:00:00z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "z" as "TZD")"},
    {"full stop without a digit is no fraction", "2023-06-15T12:00:00.Z",
     R"(parsing time "2023-06-15T12:00:00.Z" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse ".Z" as "TZD")"},
    {"zone fails after a fraction", "2023-06-15T12:00:00.123+5",
     R"(parsing time "2023-06-15T12:00:00.123+5" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "+5" as "TZD")"},
    {"offset without colon", "2023-06-15T12:00:00+0530",
     R"(parsing time "2023-06-15T12:00:00+0530" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "+0530" as "TZD")"},
    {"offset with one-digit minutes", "2023-06-15T12:00:00+05:3",
     R"(parsing time "2023-06-15T12:00:00+05:3" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "+05:3" as "TZD")"},
    {"space after the zone", "2023-06-15T12:00:00Z ",
     R"(parsing time "2023-06-15T12:00:00Z ": extra text: " ")"},
    {"seconds after an offset", "2023-06-15T12:00:00+05:30:00",
     R"(parsing time "2023-06-15T12:00:00+05:30:00": extra text: ":00")"},

    // Numbers out of range, reported as soon as they are read.
    {"month 13", "2023-13-15T12:00:00Z",
     R"(parsing time "2023-13-15T12:00:00Z": month out of range)"},
    {"month 00", "2023-00-15T12:00:00Z",
     R"(parsing time "2023-00-15T12:00:00Z": month out of range)"},
    {"range before a later mismatch", "2023-13-xx",
     R"(parsing time "2023-13-xx": month out of range)"},
    {"day 00", "2023-06-00T12:00:00Z", R"(parsing time "2023-06-00T12:00:00Z": day out of range)"},
    {"day 32 before a later mismatch", "2023-01-32x",
     R"(parsing time "2023-01-32x": day out of range)"},
    {"hour 24", "2023-06-15T24:00:00Z",
     R"(parsing time "2023-06-15T24:00:00Z": hour out of range)"},
    {"minute 60", "2023-06-15T12:60:00Z",
     R"(parsing time "2023-06-15T12:60:00Z": minute out of range)"},
    {"second 60", "2023-06-15T12:00:60Z",
     R"(parsing time "2023-06-15T12:00:60Z": second out of range)"},

    // The day's fit to its month, checked after everything else.
    {"29 February 2023", "2023-02-29T00:00:00Z",
     R"(parsing time "2023-02-29T00:00:00Z": day out of range)"},
    {"29 February 1900", "1900-02-29T00:00:00Z",
     R"(parsing time "1900-02-29T00:00:00Z": day out of range)"},
    {"31 April", "2023-04-31T00:00:00Z",
     R"(parsing time "2023-04-31T00:00:00Z": day out of range)"},
    {"extra text before the day's fit", "2023-02-29T00:00:00Zjunk",
     R"(parsing time "2023-02-29T00:00:00Zjunk": extra text: "junk")"},
    {"hour range before the day's fit", "2023-02-30T24:00:00Z",
     R"(parsing time "2023-02-30T24:00:00Z": hour out of range)"},

    // Quoting in messages.
    {"escape left as written", R"(2023-06-15T12:00:00\u005A)",
     R"(parsing time "2023-06-15T12:00:00\\u005A" as "YYYY-MM-DDThh:mm:ss[.s]TZD": )"
     R"(cannot parse "\\u005A" as "TZD")"},
    {"backslash and double quote", R"(2023-06-15T12:00:00Z\")",
     R"(parsing time "2023-06-15T12:00:00Z\\\"": extra text: "\\\"")"},
    {"control byte", "2023-06-15T12:00:00Z\t",
     R"(parsing time "2023-06-15T12:00:00Z\x09": extra text: "\x09")"},
    {"NUL byte", "2023-06-15T12:00:00Z\0"sv,
     R"(parsing time "2023-06-15T12:00:00Z\x00": extra text: "\x00")"},
    {"bytes above 0x7F", "2023-06-15T12:00:00Z\xC3\xA9",
     R"(parsing time "2023-06-15T12:00:00Z\xc3\xa9": extra text: "\xc3\xa9")"},
    {"DEL kept as it is", "2023-06-15T12:00:00Z\x7F",
     "parsing time \"2023-06-15T12:00:00Z\x7F\": extra text: \"\x7F\""},
};

TEST(ParseDateTime, Rejects) {
  for (const RejectCase& c : kRejectCases) {
    SCOPED_TRACE(c.name);
    const auto got = parseDateTime(c.in);
    EXPECT_FALSE(got.has_value());
    // EXPECT_FALSE lets the loop go on, so this keeps error() from being asked of a text that was
    // wrongly accepted.
    if (!got) {
      EXPECT_EQ(got.error().message, c.want);
    }
  }
}

// Each element must notice the end of the text rather than read past it.
TEST(ParseDateTime, EveryProperPrefixFails) {
  // Has both a fraction and a numeric offset, so that the cuts also fall inside these. No shorter
  // prefix is valid, since the zone is complete only with the last digit.
  constexpr std::string_view kText = "2023-06-15T12:34:56.789+05:30";
  // If the full text did not parse, its prefixes could fail for that reason and the loop would
  // prove nothing.
  ASSERT_TRUE(parseDateTime(kText).has_value());
  for (std::size_t size = 0; size < kText.size(); ++size) {
    // A buffer of exactly the prefix's size, so that a sanitizer sees a read past its end.
    const std::vector<char> prefix(kText.begin(),
                                   kText.begin() + static_cast<std::ptrdiff_t>(size));
    SCOPED_TRACE(kText.substr(0, size));
    // At size 0 the vector is empty and data() may be null, so the parser must also cope with an
    // empty view that points nowhere.
    EXPECT_FALSE(parseDateTime(std::string_view(prefix.data(), prefix.size())).has_value());
  }
}

}  // namespace

namespace {

// A text of the common form, UTC and without a fraction, is read in one go; the same text with
// a zero fraction before its Z is walked element by element, so the two must agree. They are
// compared for every one-byte change of a valid text, with bytes at the edges of the digits and
// of the fixed bytes (and ones whose high half is 3 but are no digit), and for numbers at the
// edges of their ranges.
TEST(ParseDateTime, CommonFormReadsAsTheElementWalk) {
  std::vector<std::string> texts;
  constexpr std::string_view kValid = "2024-02-29T23:59:59Z";
  // 0xB0 is the digit 0 (0x30) with its top bit set, and t and z are T and Z in the other case, so
  // a check that ignores one of those bits would let them through.
  constexpr std::string_view kProbes = "/0159:;*-T:Z?tz \x7F\x80\xB0\xF9\xFA\xFF";
  // Stops before the last byte, so the Z stays and the zone is the same in each text. A change
  // need not make the text invalid: at index 3 a 0 gives 2020-02-29, which exists, and a 1 gives
  // 2021-02-29, which does not.
  for (std::size_t at = 0; at + 1 < kValid.size(); ++at) {
    for (const char probe : kProbes) {
      // Starts from a fresh copy, so that changes do not add up and at most one byte differs from
      // kValid.
      std::string text(kValid);
      text[at] = probe;
      texts.push_back(text);
    }
  }
  for (const char* edge :
       {"2023-02-29T00:00:00Z", "2023-02-28T00:00:00Z", "2024-04-31T00:00:00Z",
        "2024-04-30T00:00:00Z", "2024-00-10T00:00:00Z", "2024-13-10T00:00:00Z",
        "2024-12-00T00:00:00Z", "2024-12-32T00:00:00Z", "2024-12-31T24:00:00Z",
        "2024-12-31T00:60:00Z", "2024-12-31T00:00:60Z", "1900-02-29T00:00:00Z",
        "2000-02-29T00:00:00Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
    texts.emplace_back(edge);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The common form has a fixed length of 20 bytes. An edge text of another length would not be
    // in that form, and the comparison would say nothing about it.
    ASSERT_EQ(text.size(), kValid.size());
    std::string walked = text.substr(0, text.size() - 1);
    // Puts the zero fraction before the final byte: 2024-02-29T23:59:59Z becomes
    // 2024-02-29T23:59:59.0Z, the same instant.
    walked.append(".0").push_back(text.back());
    const auto common = parseDateTime(text);
    const auto reference = parseDateTime(walked);
    // Only success or failure is compared for rejected texts, since the messages quote their input
    // and the two inputs differ. A disagreement ends the test at once.
    ASSERT_EQ(common.has_value(), reference.has_value());
    if (common) {
      // Compares all four members of DateTime, so the zero fraction must leave nanoseconds at 0 as
      // well.
      EXPECT_EQ(*common, *reference);
    }
  }
}

}  // namespace
