// The structural index with SSE2, which every x86-64 processor has: sixteen bytes at a time, one
// compare for each byte of the punctuation and of the white space, and the prefix XOR by shifts.
#include <cstddef>
#include <cstdint>

#include "json/index_blocks.h"
#include "json/syntax.h"
#include "json/vector_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/structural_blocks.h"

namespace json::sse2 {
namespace {

#if defined(__SSE2__)
struct Sse2 {
  static constexpr VectorLevel kLevel = VectorLevel::kSse2;

  static std::uint64_t bitsOf(__m128i hits, unsigned shift) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << shift;
  }

  // The bytes of x that are one of `bytes`.
  static __m128i anyOf(__m128i x, std::string_view bytes) {
    __m128i hits = _mm_setzero_si128();
    for (const char c : bytes) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(x, _mm_set1_epi8(c)));
    return hits;
  }

  static blocks::BlockMasks classify(const char* p) {
    blocks::BlockMasks m{};
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t{16} * i));
      const unsigned shift = 16 * i;
      // max(byte, 0x1F) == 0x1F exactly for the bytes 0x00 to 0x1F (unsigned).
      const __m128i below_space = _mm_set1_epi8(0x1F);
      const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(x, below_space), below_space);
      m.quote |= bitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), shift);
      m.backslash |= bitsOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')), shift);
      const __m128i punctuation = anyOf(x, syntax::kPunctuation);
      m.punctuation |= bitsOf(punctuation, shift);
      m.breaks |= bitsOf(_mm_or_si128(punctuation, anyOf(x, syntax::kWhitespace)), shift);
      m.control |= bitsOf(control, shift);
      m.non_ascii |= bitsOf(x, shift);
    }
    return m;
  }

  static blocks::EscapeMasks escapes(const char* p) {
    std::uint64_t letters = 0;
    std::uint64_t unicode = 0;
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t{16} * i));
      const __m128i u = _mm_cmpeq_epi8(x, _mm_set1_epi8(syntax::kUnicodeEscape));
      letters |= bitsOf(_mm_or_si128(anyOf(x, syntax::kEscapeLetters), u), 16 * i);
      unicode |= bitsOf(u, 16 * i);
    }
    return {~letters, unicode};
  }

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
