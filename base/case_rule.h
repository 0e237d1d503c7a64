// The case rule under which member names and link schemes are compared with a word of ours, and
// plain ASCII lower case.
#ifndef ISSUE_REPORT_BASE_CASE_RULE_H_
#define ISSUE_REPORT_BASE_CASE_RULE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Returns `c` in lower case when it is an ASCII upper-case letter, else `c` itself.
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Returns `text` with its ASCII upper-case letters in lower case; every other byte as it is.
inline std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

// Returns whether `text` equals the ASCII `word` under the case rule: each ASCII letter of `word`
// matches itself and its other case, any other ASCII byte only itself; besides, an s matches
// U+017F LATIN SMALL LETTER LONG S and a k matches U+212A KELVIN SIGN, the only characters that
// fold to an ASCII letter. No other byte of `text` matches anything.
// Inline: the decoder compares most member names under this rule, and a call per name shows.
inline bool equalFold(std::string_view text, std::string_view word) {
  // The two characters, in UTF-8, that match an ASCII letter besides its two cases.
  constexpr std::string_view kLongS = "\xC5\xBF";
  constexpr std::string_view kKelvin = "\xE2\x84\xAA";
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
  return at == text.size();
}

// Returns whether `byte` is the lead byte of the long s or of the Kelvin sign, the characters
// that match an ASCII letter besides its two cases.
constexpr bool leadsOtherFold(char byte) { return byte == '\xC5' || byte == '\xE2'; }

// Returns whether a text that begins with `text_byte` may equal, under the case rule, a word that
// begins with `word_byte`: a cheap test that rules out most texts before equalFold.
inline bool mayBeginFold(char text_byte, char word_byte) {
  return lowerAscii(text_byte) == lowerAscii(word_byte) || leadsOtherFold(text_byte);
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_CASE_RULE_H_
