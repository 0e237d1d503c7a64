// JSON's byte rules, written once: white space, punctuation, digits, escapes. The scanner, the
// cursor, the structural index and its class tables are all built from these, at compile time.
#ifndef ISSUE_REPORT_JSON_SYNTAX_H_
#define ISSUE_REPORT_JSON_SYNTAX_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ascii.h"

namespace json::syntax {

// The bytes that may stand between tokens.
inline constexpr std::string_view kWhitespace = " \t\n\r";
// The bytes that are tokens of their own: value separators, name separators, brackets, braces.
inline constexpr std::string_view kPunctuation = ",:[]{}";
// The bytes after a backslash that make an escape of two bytes, and the byte each stands for.
inline constexpr std::string_view kEscapeLetters = "\"\\/bfnrt";
inline constexpr std::string_view kEscapedBytes = "\"\\/\b\f\n\r\t";
static_assert(kEscapeLetters.size() == kEscapedBytes.size());
// The byte after a backslash that begins \u and its four hexadecimal digits.
inline constexpr char kUnicodeEscape = 'u';
inline constexpr std::size_t kUnicodeEscapeLength = 6;

// The literal names, in the order the scanner numbers them.
inline constexpr std::array<std::string_view, 3> kLiterals = {"true", "false", "null"};

using ByteTable = std::array<std::uint8_t, 256>;

// Returns a table with `value` at every byte of `bytes` and 0 elsewhere.
constexpr ByteTable tableOf(std::string_view bytes, std::uint8_t value = 1) {
  ByteTable table{};
  for (const char c : bytes) table[static_cast<unsigned char>(c)] = value;
  return table;
}

inline constexpr ByteTable kWhitespaceTable = tableOf(kWhitespace);

// For a byte after a backslash: the length of the escape it begins, or 0 when it begins none.
inline constexpr ByteTable kEscapeLengths = [] {
  ByteTable lengths = tableOf(kEscapeLetters, 2);
  lengths[static_cast<unsigned char>(kUnicodeEscape)] = kUnicodeEscapeLength;
  return lengths;
}();

inline constexpr ByteTable kHexDigits = [] {
  ByteTable hex{};
  for (std::size_t byte = 0; byte < hex.size(); ++byte) {
    hex[byte] = base::isHexDigit(static_cast<char>(byte)) ? 1 : 0;
  }
  return hex;
}();

// The punctuation that may follow a value.
inline constexpr std::string_view kAfterValue = ",]}";

// The bytes at which a number or a literal ends when the value is valid: white space, or the
// punctuation that may follow a value. As a list, for the searches that compare with each.
inline constexpr std::array<char, kWhitespace.size() + kAfterValue.size()> kScalarEndBytes = [] {
  std::array<char, kWhitespace.size() + kAfterValue.size()> bytes{};
  std::size_t at = 0;
  for (const std::string_view part : {kWhitespace, kAfterValue}) {
    for (const char c : part) bytes.at(at++) = c;
  }
  return bytes;
}();
inline constexpr ByteTable kScalarEnds = tableOf({kScalarEndBytes.data(), kScalarEndBytes.size()});

constexpr unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

constexpr bool isWhitespace(char c) { return kWhitespaceTable[byteOf(c)] != 0; }
constexpr bool isDigit(char c) { return base::isDigit(c); }
constexpr bool isHexDigit(char c) { return kHexDigits[byteOf(c)] != 0; }
constexpr bool isEscapeLetter(char c) { return kEscapeLengths[byteOf(c)] == 2; }
// Returns the length of the escape that a backslash before `c` begins, 0 when none.
constexpr std::uint8_t escapeLength(char c) { return kEscapeLengths[byteOf(c)]; }
constexpr bool endsScalar(char c) { return kScalarEnds[byteOf(c)] != 0; }
constexpr bool isPunctuation(char c) { return kPunctuation.find(c) != std::string_view::npos; }

// Returns whether the escape whose letter is at p is well formed: one of the letters, or u with
// four hexadecimal digits after it (the caller makes sure they can be read).
constexpr bool escapeWellFormed(const char* p) {
  const std::uint8_t length = escapeLength(*p);
  if (length != kUnicodeEscapeLength) return length != 0;
  return isHexDigit(p[1]) && isHexDigit(p[2]) && isHexDigit(p[3]) && isHexDigit(p[4]);
}

// Returns the first byte in [p, end) that is not white space, or end.
constexpr const char* skipWhitespace(const char* p, const char* end) {
  while (p < end && isWhitespace(*p)) ++p;
  return p;
}

#if defined(__SSE2__)
// Returns a mask with bit i set where p[i] is a digit. Adding 0x50 takes '0' to '9' to the ten
// lowest signed bytes, -128 to -119, and every other byte above them.
inline unsigned digitMask(const char* p) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  constexpr char kShift = static_cast<char>(0x80 - '0');
  constexpr char kAboveNine = static_cast<char>(-128 + 10);
  const __m128i shifted = _mm_add_epi8(chunk, _mm_set1_epi8(kShift));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(kAboveNine))));
}
#endif

// Returns the first byte in [p, end) that is not a digit, or end: sixteen bytes a step while that
// many are at hand, so that one branch, not one for each digit, finds where the run stops.
constexpr const char* skipDigits(const char* p, const char* end) {
#if defined(__SSE2__)
  if (!std::is_constant_evaluated()) {
    for (; end - p >= 16; p += 16) {
      const unsigned others = ~digitMask(p) & 0xFFFFU;
      if (others != 0) return p + __builtin_ctz(others);
    }
  }
#endif
  while (p < end && isDigit(*p)) ++p;
  return p;
}

}  // namespace json::syntax

#endif  // ISSUE_REPORT_JSON_SYNTAX_H_
