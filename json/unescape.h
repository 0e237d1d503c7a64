// Turning the raw bytes of a validated JSON string into well-formed UTF-8 text.
#ifndef ISSUE_REPORT_JSON_UNESCAPE_H_
#define ISSUE_REPORT_JSON_UNESCAPE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

// Stores into `out` the text of a string whose raw bytes (between the quotes, as the scanner
// accepted them) are `raw`. Each escape becomes its character; a \u escape pair of a high and a
// low surrogate becomes one character, any other \u escape of a surrogate becomes U+FFFD; every
// byte that does not begin a well-formed UTF-8 sequence becomes U+FFFD.
void unescapeInto(std::string_view raw, std::string& out);

// Stores into `out` the text of a validated string whose bytes start at p after its opening quote,
// are well-formed UTF-8 and end with the closing quote within the `reach` bytes from p. The text
// is written a block at a time straight into the storage of `out`, sized once: nothing is filled
// in beforehand nor copied after. Returns the closing quote.
const char* unescapeWellFormedInto(const char* p, const char* end, std::size_t reach,
                                   std::string& out);

// Writes the text of a validated string, whose bytes start at p after its opening quote, into
// `out` from its start, growing it as needed (it may end up longer than the text). Stores the
// text's length in `length` and returns the closing quote (or end); returns nullptr instead when
// the text would make `out` grow beyond `limit` bytes.
// With `well_formed`, the caller knows the bytes up to the closing quote to be well-formed
// UTF-8, so that they are copied without being decoded.
const char* unescapeString(const char* p, const char* end, std::string& out, std::size_t& length,
                           std::size_t limit = std::string::npos, bool well_formed = false);

}  // namespace json

#endif  // ISSUE_REPORT_JSON_UNESCAPE_H_
