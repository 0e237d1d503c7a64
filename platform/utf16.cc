/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Malformed input never fails a
 * conversion: it leaves replacement characters in the result.
 */
#include "platform/utf16.h"

#include "base/utf8.h"

namespace platform {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600.
      utf8::append(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10U) + (text[i + 1] - 0xDC00U));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      // Only this unit is consumed; the next one is examined afresh and may start a valid pair.
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, unit);
    }
  }
  return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // No step here: the loop advances by the size that decode reports.
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Step step = utf8::decode(text, pos);
    pos += step.size;
    if (step.rune < 0x10000) {
      out.push_back(static_cast<char16_t>(step.rune));
    } else {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose low ten bits 0x200 give
      // DE00.
      const char32_t above = step.rune - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (above >> 10U)));
      out.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FFU)));
    }
  }
  return out;
}

}  // namespace platform
