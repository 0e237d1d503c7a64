// UTF-8 stepping: one encoded character at a time, with invalid bytes taken one at a time.
#ifndef ISSUE_REPORT_BASE_UTF8_H_
#define ISSUE_REPORT_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Step {
  char32_t rune;     // the character, or kReplacement for an invalid byte
  std::size_t size;  // bytes taken: 1 to 4; 1 for an invalid byte
  bool valid;        // false when the byte at the start does not begin a well-formed sequence
};

// Returns the character that starts at text[pos] (pos < text.size()). Well-formed means RFC 3629:
// no overlong forms, no encoded surrogates, nothing above U+10FFFF. Inline: it runs per character
// in the hot loops of the decoder and the escapers.
inline Step decode(std::string_view text, std::size_t pos) {
  constexpr Step kInvalid{kReplacement, 1, false};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const std::size_t left = text.size() - pos;
  const unsigned char lead = bytes[0];
  if (lead < 0x80U) return {lead, 1, true};
  // The second byte's range depends on the lead byte; this is what rules out overlong forms,
  // surrogates and values above U+10FFFF.
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  std::size_t size = 0;
  char32_t rune = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    size = 2;
    rune = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    size = 3;
    rune = lead & 0x0FU;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    size = 4;
    rune = lead & 0x07U;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return kInvalid;
  }
  if (left < size || bytes[1] < low || bytes[1] > high) return kInvalid;
  rune = (rune << 6U) | (bytes[1] & 0x3FU);
  for (std::size_t i = 2; i < size; ++i) {
    if ((bytes[i] & 0xC0U) != 0x80U) return kInvalid;
    rune = (rune << 6U) | (bytes[i] & 0x3FU);
  }
  return {rune, size, true};
}

// Appends the UTF-8 encoding of rune (at most U+10FFFF, not a surrogate) to out.
void append(std::string& out, char32_t rune);

// Returns whether text is well-formed UTF-8 throughout.
bool isValid(std::string_view text);

}  // namespace utf8

#endif  // ISSUE_REPORT_BASE_UTF8_H_
