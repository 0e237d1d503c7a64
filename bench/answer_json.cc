/*
 * Appends JSON fragments to a caller's string: numbers, dates, ids and members. Random parts come
 * from the Rng passed in, so equal states give equal text. Strings are copied as they are, without
 * escaping, so callers must pass text already fit for JSON.
 */
#include "bench/answer_json.h"

#include <charconv>
#include <iterator>

namespace bench {
namespace {

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month runs from 1 to 12. 2000 and 2024 are leap years, 1900 is not.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void appendCivil(std::string& out, const Civil& c) {
  appendPadded(out, c.year, 4);
  out += '-';
  appendPadded(out, c.month, 2);
  out += '-';
  appendPadded(out, c.day, 2);
  out += 'T';
  appendPadded(out, c.hour, 2);
  out += ':';
  appendPadded(out, c.minute, 2);
  out += ':';
  appendPadded(out, c.second, 2);
}

}  // namespace

void appendNumber(std::string& out, std::int64_t value) {
  // The longest value, the least int64, takes 20 characters, so to_chars cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendPadded(std::string& out, int value, int width) {
  char digits[12];
  int i = width;
  // Fills from the right: 7 in width 2 gives "07", while 123 would lose its first digit. Needs a
  // value of 0 or more and a width of at most 12, the size of digits.
  while (i-- > 0) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

void appendNodeId(std::string& out, Rng& rng, std::string_view prefix) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  out += '"';
  out += prefix;
  std::uint64_t bits = rng.next();
  // Ten characters of six bits each use 60 bits of a single draw; the mask 63 gives an index into
  // the 64 characters.
  for (int i = 0; i < 10; ++i, bits >>= 6) out += kAlphabet[bits & 63];
  out += '"';
}

Civil randomCivil(Rng& rng) {
  Civil c{};
  c.year = rng.between(2016, 2024);
  c.month = rng.between(1, 12);
  // Year and month come first because they set the last day: February 2020 allows 29, February
  // 2021 allows 28.
  c.day = rng.between(1, daysInMonth(c.year, c.month));
  c.hour = rng.between(0, 23);
  c.minute = rng.between(0, 59);
  c.second = rng.between(0, 59);
  return c;
}

void appendUtc(std::string& out, const Civil& c) {
  out += '"';
  appendCivil(out, c);
  out += "Z\"";
}

// Mostly the service's own form; now and then a fraction and a zone offset, as other
// producers of the same answer write it.
void appendVariedTime(std::string& out, const Civil& c, Rng& rng) {
  if (!rng.percent(15)) return appendUtc(out, c);
  static constexpr std::string_view kOffsets[] = {"+02:00", "-07:00", "+05:30",
                                                  "+09:00", "-03:00", "+00:00"};
  out += '"';
  appendCivil(out, c);
  out += '.';
  if (rng.percent(50)) {
    appendPadded(out, rng.between(0, 999), 3);
  } else {
    appendPadded(out, rng.between(0, 999999), 6);
  }
  out += kOffsets[rng.below(std::size(kOffsets))];
  out += '"';
}

void appendUrlMember(std::string& out, std::string_view member, std::string_view base,
                     std::string_view suffix) {
  out += ",\"";
  out += member;
  out += "\":\"";
  out += base;
  out += suffix;
  out += '"';
}

void appendStringOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace bench
