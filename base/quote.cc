/*
 * Turns arbitrary bytes into one double-quoted text in a single pass from the left. At each
 * position quote tries control bytes, then the quote and backslash, then a UTF-8 step, and moves
 * on by the bytes it took. isPrintable decides whether a decoded character is copied or escaped.
 */
#include "base/quote.h"

#include <algorithm>
#include <cstdint>

#include "base/ascii.h"
#include "base/printable_table.h"
#include "base/utf8.h"

namespace base {
namespace {

void appendHexEscape(std::string& out, const char* prefix, int digits, char32_t value) {
  out += prefix;
  appendHex(out, static_cast<std::uint32_t>(value), digits);
}

// Returns the escape of a control byte, or nullptr where it has none of its own.
const char* controlEscape(unsigned char byte) {
  switch (byte) {
  case '\a': return "\\a";
  case '\b': return "\\b";
  case '\f': return "\\f";
  case '\n': return "\\n";
  case '\r': return "\\r";
  case '\t': return "\\t";
  case '\v': return "\\v";
  default: return nullptr;
  }
}

}  // namespace

bool isPrintable(char32_t rune) {
  if (rune < 0x80) return rune >= 0x20 && rune < 0x7F;
  // Finds the first range that starts beyond the rune, so only the range before it can hold the
  // rune. With ranges 100-110 and 120-130, 115 finds the second, steps back to the first and fails
  // 115 <= 110.
  const auto after =
      std::upper_bound(kPrintableRanges.begin(), kPrintableRanges.end(), rune,
                       [](char32_t value, const CodeRange& range) { return value < range.first; });
  return after != kPrintableRanges.begin() && rune <= std::prev(after)->last;
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (isControl(text[pos])) {
      const char* escape = controlEscape(byte);
      if (escape != nullptr) {
        out += escape;
      } else {
        appendHexEscape(out, "\\x", 2, byte);
      }
      ++pos;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      ++pos;
      continue;
    }
    const utf8::Step step = utf8::decode(text, pos);
    // The flag must decide, not the rune: an invalid byte decodes to U+FFFD, which valid text may
    // also contain. A lone 0xC5 is written \xc5, and its size of 1 lets the next byte be decoded
    // afresh.
    if (!step.valid) {
      appendHexEscape(out, "\\x", 2, byte);
    } else if (isPrintable(step.rune)) {
      out.append(text.substr(pos, step.size));
    } else if (step.rune <= 0xFFFF) {
      appendHexEscape(out, "\\u", 4, step.rune);
    } else {
      appendHexEscape(out, "\\U", 8, step.rune);
    }
    pos += step.size;
  }
  out.push_back('"');
  return out;
}

}  // namespace base
