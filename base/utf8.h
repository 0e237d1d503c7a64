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
// no overlong forms, no encoded surrogates, nothing above U+10FFFF.
Step decode(std::string_view text, std::size_t pos);

// Appends the UTF-8 encoding of rune (at most U+10FFFF, not a surrogate) to out.
void append(std::string& out, char32_t rune);

// Returns whether text is well-formed UTF-8 throughout.
bool isValid(std::string_view text);

}  // namespace utf8

#endif  // ISSUE_REPORT_BASE_UTF8_H_
