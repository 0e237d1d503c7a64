// Quoting texts for messages, so that every byte of them can be read back unambiguously.
#ifndef ISSUE_REPORT_BASE_QUOTE_H_
#define ISSUE_REPORT_BASE_QUOTE_H_

#include <string>
#include <string_view>

namespace base {

// Returns whether the character is graphic (a letter, mark, number, punctuation or symbol) or
// the ASCII space.
bool isPrintable(char32_t rune);

// Returns `text` between double quotes: a double quote or backslash gets a backslash before it;
// a control byte is written \a, \b, \f, \n, \r, \t, \v or \x and two hex digits; so is a byte
// that is not part of valid UTF-8; any other character that is not printable is written \u and
// four hex digits, or \U and eight above U+FFFF. Hex digits are lower case.
std::string quote(std::string_view text);

}  // namespace base

#endif  // ISSUE_REPORT_BASE_QUOTE_H_
