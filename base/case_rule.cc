#include "base/case_rule.h"

#include <cstddef>

namespace base {
namespace {

// The two characters, in UTF-8, that match an ASCII letter besides its two cases.
constexpr std::string_view kLongS = "\xC5\xBF";
constexpr std::string_view kKelvin = "\xE2\x84\xAA";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Returns how many bytes of `text` from `at` on match the ASCII byte `c`; 0 when none do.
std::size_t matchAt(std::string_view text, std::size_t at, char c) {
  const char lower = lowerAscii(c);
  const char byte = text[at];
  if (static_cast<unsigned char>(byte) < 0x80 && lowerAscii(byte) == lower) return 1;
  if (lower == 's' && text.substr(at, kLongS.size()) == kLongS) return kLongS.size();
  if (lower == 'k' && text.substr(at, kKelvin.size()) == kKelvin) return kKelvin.size();
  return 0;
}

}  // namespace

bool equalFold(std::string_view text, std::string_view word) {
  std::size_t at = 0;
  for (const char c : word) {
    if (at == text.size()) return false;
    const std::size_t matched = matchAt(text, at, c);
    if (matched == 0) return false;
    at += matched;
  }
  return at == text.size();
}

}  // namespace base
