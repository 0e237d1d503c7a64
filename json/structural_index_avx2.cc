// The structural index with AVX2: thirty-two bytes at a time, the punctuation and white space
// found by two table lookups (one per half of each byte), and the prefix XOR as one carry-less
// multiplication. Compiled for AVX2 here alone; called only where the processor has it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "json/structural_index.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,pclmul,popcnt"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,pclmul,popcnt")
#endif

#include "json/structural_blocks.h"

namespace json::avx2 {
namespace {

struct Avx2 {
  // Classes of a byte, as the AND of an entry for its low half and one for its high half:
  // 1 comma, 2 colon, 4 a bracket or brace, 8 space, 16 tab, line feed or carriage return.
  static __m256i classes(__m256i x) {
    const __m256i low_table = _mm256_setr_epi8(8, 0, 0, 0, 0, 0, 0, 0, 0, 16, 18, 4, 1, 20, 0, 0, 8,
                                               0, 0, 0, 0, 0, 0, 0, 0, 16, 18, 4, 1, 20, 0, 0);
    const __m256i high_table = _mm256_setr_epi8(16, 0, 9, 2, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                                0, 9, 2, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(low_table, _mm256_and_si256(x, nibble));
    const __m256i high =
        _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    return _mm256_and_si256(low, high);
  }

  static std::uint64_t bitsOf(__m256i hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
  }

  // Bits of the bytes whose classes hold none of `wanted`.
  static std::uint64_t noneOf(__m256i classes, char wanted) {
    const __m256i held = _mm256_and_si256(classes, _mm256_set1_epi8(wanted));
    return bitsOf(_mm256_cmpeq_epi8(held, _mm256_setzero_si256()));
  }

  static blocks::BlockMasks classifyHalf(const char* p) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i c = classes(x);
    const __m256i below_space = _mm256_set1_epi8(0x1F);
    return {
        bitsOf(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('"'))),
        bitsOf(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\\'))),
        ~noneOf(c, 7) & 0xFFFFFFFFU,
        ~noneOf(c, 0x18) & 0xFFFFFFFFU,
        bitsOf(_mm256_cmpeq_epi8(_mm256_max_epu8(x, below_space), below_space)),
    };
  }

  static blocks::BlockMasks classify(const char* p) {
    const blocks::BlockMasks low = classifyHalf(p);
    const blocks::BlockMasks high = classifyHalf(p + 32);
    return {low.quote | high.quote << 32U, low.backslash | high.backslash << 32U,
            low.punctuation | high.punctuation << 32U, low.whitespace | high.whitespace << 32U,
            low.control | high.control << 32U};
  }

  static std::uint64_t prefixXor(std::uint64_t bits) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
  }
};

}  // namespace

std::size_t indexBlocks(const char* p, std::size_t blocks, std::size_t available, IndexCarry& carry,
                        std::uint64_t* masks) {
  return blocks::indexBlocksWith<Avx2>(p, blocks, available, carry, masks);
}

}  // namespace json::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
