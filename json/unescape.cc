#include "json/unescape.h"

#include <limits>

#include "base/utf8.h"
#include "json/simd.h"

namespace json {
namespace {

constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;

char32_t hexValue(char digit) {
  if (digit <= '9') return static_cast<char32_t>(digit - '0');
  return static_cast<char32_t>((digit | 0x20) - 'a' + 10);
}

// The code unit of the \u escape at raw[pos] (validated: four hex digits follow the 'u').
char32_t codeUnitAt(std::string_view raw, std::size_t pos) {
  char32_t unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) unit = (unit << 4U) | hexValue(raw[i]);
  return unit;
}

bool isUnicodeEscapeAt(std::string_view raw, std::size_t pos) {
  return pos + 6 <= raw.size() && raw[pos] == '\\' && raw[pos + 1] == 'u';
}

// Appends the character of the escape at raw[pos]; returns the bytes it took.
std::size_t appendEscape(std::string_view raw, std::size_t pos, std::string& out) {
  switch (raw[pos + 1]) {
  case 'b': out.push_back('\b'); return 2;
  case 'f': out.push_back('\f'); return 2;
  case 'n': out.push_back('\n'); return 2;
  case 'r': out.push_back('\r'); return 2;
  case 't': out.push_back('\t'); return 2;
  case 'u': break;
  default: out.push_back(raw[pos + 1]); return 2;  // '"', '\\' or '/'
  }
  const char32_t unit = codeUnitAt(raw, pos);
  if (unit < kHighSurrogateFirst || unit > kSurrogateLast) {
    utf8::append(out, unit);
    return 6;
  }
  if (unit < kLowSurrogateFirst && isUnicodeEscapeAt(raw, pos + 6)) {
    const char32_t low = codeUnitAt(raw, pos + 6);
    if (low >= kLowSurrogateFirst && low <= kSurrogateLast) {
      utf8::append(out,
                   0x10000 + ((unit - kHighSurrogateFirst) << 10U) + (low - kLowSurrogateFirst));
      return 12;
    }
  }
  utf8::append(out, utf8::kReplacement);
  return 6;
}

// Returns the end of the run of well-formed multi-byte characters that starts at raw[pos].
std::size_t endOfValidRun(std::string_view raw, std::size_t pos) {
  while (pos < raw.size() && static_cast<unsigned char>(raw[pos]) >= 0x80) {
    const utf8::Step step = utf8::decode(raw, pos);
    if (!step.valid) break;
    pos += step.size;
  }
  return pos;
}

}  // namespace

void unescapeInto(std::string_view raw, std::string& out) {
  const char* const begin = raw.data();
  const char* const end = begin + raw.size();
  const char* special = simd::findBackslashOrNonAscii(begin, end);
  if (special == end) {
    out.assign(raw);  // the common case: plain ASCII
    return;
  }
  out.clear();
  out.reserve(raw.size());
  std::size_t pos = 0;
  while (special != end) {
    std::size_t at = static_cast<std::size_t>(special - begin);
    out.append(begin + pos, at - pos);
    if (*special == '\\') {
      do {
        at += appendEscape(raw, at, out);
      } while (at < raw.size() && raw[at] == '\\');
      pos = at;
    } else {
      // Valid characters are copied a run at a time; an invalid byte is replaced on its own.
      pos = endOfValidRun(raw, at);
      out.append(begin + at, pos - at);
      if (pos < raw.size() && static_cast<unsigned char>(raw[pos]) >= 0x80) {
        utf8::append(out, utf8::kReplacement);
        ++pos;
      }
    }
    special = simd::findBackslashOrNonAscii(begin + pos, end);
  }
  out.append(begin + pos, raw.size() - pos);
}

std::optional<std::int64_t> readInt64(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 19) return std::nullopt;  // 2^63 has 19 digits
  // Accumulate the magnitude unsigned, so that the smallest value needs no special case.
  std::uint64_t magnitude = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;  // a fraction or an exponent
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace json
