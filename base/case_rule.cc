/*
 * Compares a text with an ASCII word regardless of case, walking both from the left; one letter of
 * the word takes one, two or three bytes of the text.
 */
#include "base/case_rule.h"

#include <cstddef>

namespace base {
namespace {

// The two characters, in UTF-8, that match an ASCII letter besides its two cases.
constexpr std::string_view kLongS = "\xC5\xBF";
constexpr std::string_view kKelvin = "\xE2\x84\xAA";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

}  // namespace

bool equalFold(std::string_view text, std::string_view word) {
  std::size_t at = 0;
  for (const char c : word) {
    if (at == text.size()) return false;
    const char lower = lowerAscii(c);
    if (lowerAscii(text[at]) == lower && static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else if (lower == 's' && text.substr(at, kLongS.size()) == kLongS) {
      at += kLongS.size();
    } else if (lower == 'k' && text.substr(at, kKelvin.size()) == kKelvin) {
      at += kKelvin.size();
    } else {
      return false;
    }
  }
  // Bytes left over mean the text is longer than the word, as with "itemss" against "items".
  return at == text.size();
}

}  // namespace base
