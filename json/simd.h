// Searches over bytes sixteen at a time, for the hot loops of the scanner and the readers.
#ifndef ISSUE_REPORT_JSON_SIMD_H_
#define ISSUE_REPORT_JSON_SIMD_H_

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/syntax.h"

namespace json::simd {

#if defined(__SSE2__)
// Returns a mask with bit i set where p[i] is a double quote, a backslash or below 0x20.
inline unsigned stringSpecialMask(const char* p) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i below_space = _mm_set1_epi8(0x1F);
  // max(byte, 0x1F) == 0x1F exactly for the bytes 0x00 to 0x1F (unsigned).
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, below_space), below_space);
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
                                    control);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// Returns the first byte in [p, end) that is a double quote, a backslash or below 0x20, or end.
inline const char* findStringSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const unsigned mask = stringSpecialMask(p);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"' || byte == '\\' || byte < 0x20) return p;
  }
  return end;
}

// The bytes that quoteOrBackslashMask() looks at.
inline constexpr std::size_t kMaskBytes = 16;

// Returns a mask with bit i set where p[i] is a double quote or a backslash, for the kMaskBytes
// bytes at p.
inline unsigned quoteOrBackslashMask(const char* p) {
#if defined(__SSE2__)
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
#else
  unsigned mask = 0;
  for (std::size_t i = 0; i < kMaskBytes; ++i) {
    if (p[i] == '"' || p[i] == '\\') mask |= 1U << i;
  }
  return mask;
#endif
}

// Returns the first byte in [p, end) that is a double quote or a backslash, or end. With
// `kWide`, sixty-four bytes a step, for texts longer than a key: most skipped texts end in the
// first step, where the step's length, not the text's, decides how often the search goes on.
template <bool kWide = false>
inline const char* findQuoteOrBackslash(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const auto maskAt = [&](const char* at) -> std::uint64_t {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash))));
  };
  for (; kWide && end - p >= 64; p += 64) {
    const std::uint64_t mask =
        maskAt(p) | maskAt(p + 16) << 16U | maskAt(p + 32) << 32U | maskAt(p + 48) << 48U;
    if (mask != 0) return p + __builtin_ctzll(mask);
  }
#endif
  for (; end - p >= static_cast<std::ptrdiff_t>(kMaskBytes); p += kMaskBytes) {
    const unsigned mask = quoteOrBackslashMask(p);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  for (; p < end; ++p) {
    if (*p == '"' || *p == '\\') return p;
  }
  return end;
}

#if defined(__SSE2__)
// Returns a mask with bit i set where p[i] ends a number or a literal (syntax::endsScalar): white
// space or the punctuation after a value, compared byte by byte with each.
template <std::size_t... kAt>
inline unsigned scalarEndMask(const char* p, std::index_sequence<kAt...> /*each end byte*/) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(syntax::kScalarEndBytes[kAt])))),
   ...);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
inline unsigned scalarEndMask(const char* p) {
  return scalarEndMask(p, std::make_index_sequence<syntax::kScalarEndBytes.size()>());
}
#endif

// Returns the first byte in [p, end) at which a number or a literal ends, or end: sixteen bytes a
// step, so that the step's branch, not one for each byte, finds where the value stops.
inline const char* findScalarEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const unsigned mask = scalarEndMask(p);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  while (p < end && !syntax::endsScalar(*p)) ++p;
  return p;
}

// Returns the first byte in [p, end) that is a double quote, a bracket or a brace, or end.
inline const char* findQuoteOrBracket(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i open_bracket = _mm_set1_epi8('[');
  const __m128i close_bracket = _mm_set1_epi8(']');
  const __m128i open_brace = _mm_set1_epi8('{');
  const __m128i close_brace = _mm_set1_epi8('}');
  for (; end - p >= 16; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i brackets =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, open_bracket), _mm_cmpeq_epi8(chunk, close_bracket));
    const __m128i braces =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, open_brace), _mm_cmpeq_epi8(chunk, close_brace));
    const __m128i hits = _mm_or_si128(_mm_or_si128(brackets, braces), _mm_cmpeq_epi8(chunk, quote));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p < end; ++p) {
    switch (*p) {
    case '"':
    case '[':
    case ']':
    case '{':
    case '}': return p;
    default: break;
    }
  }
  return end;
}

inline bool isQuoteBackslashOrNonAscii(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// Copies bytes from p to out until the first double quote, backslash or byte above 0x7F, or end,
// or at most sixteen bytes; returns the bytes before the stop. A whole block of sixteen is stored
// before it is looked at, so out needs sixteen bytes of room.
inline std::size_t copyUntilSpecial(const char* p, const char* end, char* out) {
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
    const __m128i hits =
        _mm_or_si128(chunk, _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    return mask == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  std::size_t taken = 0;
  for (; taken < 16 && p + taken < end; ++taken) {
    if (isQuoteBackslashOrNonAscii(p[taken])) break;
    out[taken] = p[taken];
  }
  return taken;
}

// Copies bytes from p to out until the first double quote or backslash, or end, or at most
// sixteen bytes; returns the bytes before the stop. For text known to be well-formed UTF-8, whose
// other bytes all stay as they are. A whole block of sixteen is stored before it is looked at,
// so out needs sixteen bytes of room.
inline std::size_t copyUntilQuoteOrBackslash(const char* p, const char* end, char* out) {
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\')));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    return mask == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  std::size_t taken = 0;
  for (; taken < 16 && p + taken < end; ++taken) {
    if (p[taken] == '"' || p[taken] == '\\') break;
    out[taken] = p[taken];
  }
  return taken;
}

// The bytes that copyBlock() copies at once.
inline constexpr std::size_t kCopyBlock = 32;

// Copies the kCopyBlock bytes at p to out; returns the masks of their double quotes and of their
// backslashes, bit i for p[i].
inline std::pair<std::uint64_t, std::uint64_t> copyBlock(const char* p, char* out) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
  const auto bits = [](__m128i a, __m128i b, __m128i c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, c))) |
           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, c))) << 16U;
  };
  return {bits(low, high, quote), bits(low, high, backslash)};
#else
  std::uint64_t quotes = 0;
  std::uint64_t backslashes = 0;
  for (std::size_t i = 0; i < kCopyBlock; ++i) {
    out[i] = p[i];
    if (p[i] == '"') quotes |= std::uint64_t{1} << i;
    if (p[i] == '\\') backslashes |= std::uint64_t{1} << i;
  }
  return {quotes, backslashes};
#endif
}

}  // namespace json::simd

#endif  // ISSUE_REPORT_JSON_SIMD_H_
