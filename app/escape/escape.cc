#include "app/escape/escape.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "base/ascii.h"
#include "base/case_rule.h"
#include "base/url_escape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace escape {
namespace {

constexpr std::size_t index(char c) { return static_cast<unsigned char>(c); }

// The replacement of each byte that text escaping replaces; empty for every byte it copies.
constexpr std::array<std::string_view, 256> kTextReplacement = [] {
  std::array<std::string_view, 256> table{};
  table[index('\0')] = "\xEF\xBF\xBD";
  table[index('"')] = "&#34;";
  table[index('&')] = "&amp;";
  table[index('\'')] = "&#39;";
  table[index('+')] = "&#43;";
  table[index('<')] = "&lt;";
  table[index('>')] = "&gt;";
  return table;
}();

// The bytes that normalizeURL copies as they are. The percent sign is not among them: it is
// copied only where it begins a valid escape.
constexpr std::array<bool, 256> kURLCopied = [] {
  std::array<bool, 256> table{};
  constexpr std::string_view kCopied =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"  // unreserved
      "!#$&*+,/:;=?@[]";                                                    // reserved
  for (const char c : kCopied) table[index(c)] = true;
  return table;
}();

// Returns the first byte in [p, end) that text escaping replaces, or end. Titles and bodies can be
// long and mostly need nothing, so the scan takes sixteen bytes at a time where it can.
const char* findTextSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i plus = _mm_set1_epi8('+');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  for (; end - p >= 16; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i quotes =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, apostrophe)),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, ampersand), _mm_cmpeq_epi8(chunk, nul)));
    const __m128i others =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, plus),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, less), _mm_cmpeq_epi8(chunk, greater)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quotes, others)));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  while (p < end && kTextReplacement[index(*p)].empty()) ++p;
  return p;
}

// The text table over raw bytes: the input itself when no byte needs replacing.
Text escapeTextBytes(std::string_view text) {
  const char* const end = text.data() + text.size();
  const char* const first = findTextSpecial(text.data(), end);
  if (first == end) return Text::borrowing(text);
  std::size_t size = text.size();
  for (const char* p = first; p != end; p = findTextSpecial(p + 1, end)) {
    size += kTextReplacement[index(*p)].size() - 1;
  }
  std::string out;
  out.reserve(size);
  const char* copied = text.data();
  for (const char* p = first; p != end; p = findTextSpecial(p + 1, end)) {
    out.append(copied, p);
    out.append(kTextReplacement[index(*p)]);
    copied = p + 1;
  }
  out.append(copied, end);
  return Text::owning(std::move(out));
}

// Returns whether normalizeURL writes text[at] as an escape of its own.
bool needsEncoding(std::string_view text, std::size_t at) {
  if (text[at] != '%') return !kURLCopied[index(text[at])];
  return !base::beginsWithEscape(text.substr(at));
}

bool hasSafeScheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view scheme = text.substr(0, colon);
  if (scheme.find('/') != std::string_view::npos) return true;
  return base::equalFold(scheme, "http") || base::equalFold(scheme, "https") ||
         base::equalFold(scheme, "mailto");
}

// Runs `step` over the bytes of `text`. When the step changes nothing its result views those
// bytes, so `text` itself is kept: a view into a Text that is about to go would dangle.
Text andThen(Text text, Text (*step)(std::string_view)) {
  Text next = step(text.view());
  if (next.owns()) return next;
  return text;
}

}  // namespace

Text textOfValue(Value value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return Text::borrowing(*text);
  std::array<char, 20> digits{};  // "-9223372036854775808" is the longest
  const std::to_chars_result written =
      std::to_chars(digits.data(), digits.data() + digits.size(), std::get<std::int64_t>(value));
  return Text::owning(std::string(digits.data(), written.ptr));
}

Text escapeHTMLText(Value value) { return andThen(textOfValue(value), escapeTextBytes); }

std::string_view filterURL(std::string_view text) {
  return hasSafeScheme(text) ? text : kUnsafeURL;
}

Text normalizeURL(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && !needsEncoding(text, first)) ++first;
  if (first == text.size()) return Text::borrowing(text);
  std::size_t size = text.size();
  for (std::size_t at = first; at < text.size(); ++at) {
    if (needsEncoding(text, at)) size += 2;
  }
  std::string out;
  out.reserve(size);
  out.append(text.substr(0, first));
  for (std::size_t at = first; at < text.size(); ++at) {
    if (!needsEncoding(text, at)) {
      out.push_back(text[at]);
      continue;
    }
    const std::size_t byte = index(text[at]);
    out.push_back('%');
    out.push_back(base::hexDigit(static_cast<unsigned>(byte >> 4U)));
    out.push_back(base::hexDigit(static_cast<unsigned>(byte)));
  }
  return Text::owning(std::move(out));
}

Text escapeURLAttr(Value value) {
  Text url = textOfValue(value);
  if (!hasSafeScheme(url.view())) url = Text::borrowing(kUnsafeURL);
  return andThen(andThen(std::move(url), normalizeURL), escapeTextBytes);
}

}  // namespace escape
