// The structural index with SSE2, which every x86-64 processor has: sixteen bytes at a time, and
// the prefix XOR by shifts.
#include <cstddef>
#include <cstdint>

#include "json/structural_index.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/structural_blocks.h"

namespace json::sse2 {
namespace {

#if defined(__SSE2__)
struct Sse2 {
  static std::uint64_t bitsOf(__m128i hits, unsigned shift) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << shift;
  }

  static blocks::BlockMasks classify(const char* p) {
    blocks::BlockMasks m{};
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t{16} * i));
      const unsigned shift = 16 * i;
      // [ ] { } are 0x5B 0x5D 0x7B 0x7D: with bit 0x20 set, two compares find all four.
      const __m128i folded = _mm_or_si128(x, _mm_set1_epi8(0x20));
      const __m128i brackets = _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')),
                                            _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
      const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(':')),
                                              _mm_cmpeq_epi8(x, _mm_set1_epi8(',')));
      const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                                         _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')));
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
      // max(byte, 0x1F) == 0x1F exactly for the bytes 0x00 to 0x1F (unsigned).
      const __m128i below_space = _mm_set1_epi8(0x1F);
      const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(x, below_space), below_space);
      m.quote |= bitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), shift);
      m.backslash |= bitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')), shift);
      m.punctuation |= bitsOf(_mm_or_si128(brackets, separators), shift);
      m.whitespace |= bitsOf(_mm_or_si128(space, breaks), shift);
      m.control |= bitsOf(control, shift);
      m.non_ascii |= bitsOf(x, shift);
    }
    return m;
  }

  // Without a byte shuffle the lookup tables do not pay: UTF-8 is left to the unescaping.
  static bool utf8Valid(const char* /*p*/) { return false; }

  static std::uint64_t prefixXor(std::uint64_t bits) {
    for (unsigned shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
  }
};
#endif

}  // namespace

std::size_t indexBlocks(const char* p, std::size_t blocks, std::size_t available, IndexCarry& carry,
                        std::uint64_t* masks) {
#if defined(__SSE2__)
  return blocks::indexBlocksWith<Sse2>(p, blocks, available, carry, masks);
#else
  (void)p, (void)blocks, (void)available, (void)carry, (void)masks;
  return 0;
#endif
}

}  // namespace json::sse2
