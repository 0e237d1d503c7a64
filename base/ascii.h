// ASCII byte classes and the small steps over them that the readers share. Every byte above 0x7F
// is in none of the classes.
#ifndef ISSUE_REPORT_BASE_ASCII_H_
#define ISSUE_REPORT_BASE_ASCII_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Returns whether `c` is a decimal digit, 0-9.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns whether `c` is an ASCII letter, A-Z or a-z.
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Returns whether `c` is a hexadecimal digit: 0-9, a-f, A-F.
constexpr bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns the value of `c`, which must be a hexadecimal digit (isHexDigit).
constexpr unsigned hexValue(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Returns the lower-case hexadecimal digit of the low four bits of `value`.
constexpr char hexDigit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }

// Appends the last `digits` hexadecimal digits of `value` to `out`, in lower case, the most
// significant first.
inline void appendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out.push_back(hexDigit(value >> static_cast<unsigned>(shift)));
  }
}

// Returns the value of `digits`, decimal digits alone, or nothing when it is empty, holds
// anything else or is above `max`.
constexpr std::optional<std::uint64_t> decimalValue(std::string_view digits, std::uint64_t max) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (digit > max || value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Returns whether `c` is a control byte: below 0x20, or 0x7F.
constexpr bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Returns `line` without the carriage returns and line feeds at its end.
constexpr std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_ASCII_H_
