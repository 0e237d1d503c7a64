/*
 * Turns the search words into one decoded query text: joinTerms puts them together, then
 * decodeQueryComponent checks the whole text before it decodes a single byte.
 */
#include "github/query.h"

#include "base/ascii.h"
#include "base/quote.h"
#include "base/url_escape.h"

namespace github {

std::string joinTerms(const std::vector<std::string>& terms) {
  std::string joined;
  for (const std::string& term : terms) {
    // Compares addresses, not contents, so a repeated word keeps its separator: "a", "a" gives
    // "a&a".
    if (&term != &terms.front()) joined.push_back('&');
    joined += term;
  }
  return joined;
}

base::Result<std::string> decodeQueryComponent(std::string_view text) {
  if (const std::string_view bad = base::firstMalformedEscape(text); !bad.empty()) {
    return base::Error{"invalid URL escape " + base::quote(bad)};
  }
  if (text.find_first_of("%+") == std::string_view::npos) return std::string(text);
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '%') {
      // Both digits exist because malformed escapes were refused above; "%41" gives 4 << 4 | 1 =
      // 0x41, "A".
      decoded.push_back(
          static_cast<char>(base::hexValue(text[pos + 1]) << 4U | base::hexValue(text[pos + 2])));
      pos += 2;
    } else {
      decoded.push_back(text[pos] == '+' ? ' ' : text[pos]);
    }
  }
  return decoded;
}

}  // namespace github
