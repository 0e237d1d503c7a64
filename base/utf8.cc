/*
 * Turns code points into UTF-8 bytes and checks that whole strings are well formed. The check
 * walks the text with decode and stops at the first invalid byte.
 */
#include "base/utf8.h"

#include <cstdint>

namespace utf8 {

void append(std::string& out, char32_t rune) {
  const auto byte = [](char32_t bits) {
    return static_cast<char>(static_cast<std::uint8_t>(bits));
  };
  if (rune < 0x80U) {
    out.push_back(byte(rune));
  } else if (rune < 0x800U) {
    // The lead byte takes the bits above the low six, the next byte those six: U+00E9 gives 0xC0 |
    // 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
    const char encoded[] = {byte(0xC0U | (rune >> 6U)), byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  } else if (rune < 0x10000U) {
    const char encoded[] = {byte(0xE0U | (rune >> 12U)), byte(0x80U | ((rune >> 6U) & 0x3FU)),
                            byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  } else {
    const char encoded[] = {byte(0xF0U | (rune >> 18U)), byte(0x80U | ((rune >> 12U) & 0x3FU)),
                            byte(0x80U | ((rune >> 6U) & 0x3FU)), byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  }
}

bool isValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Step step = decode(text, pos);
    if (!step.valid) return false;
    pos += step.size;
  }
  return true;
}

}  // namespace utf8
