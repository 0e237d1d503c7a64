// The structural index with AVX-512BW: a whole block of sixty-four bytes at a time, each compare
// giving its 64-bit mask at once. Compiled for AVX-512BW here alone; called only where the
// processor has it.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "json/structural_index.h"

#if defined(__clang__)
#pragma clang attribute push( \
    __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2,pclmul,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx2,bmi,bmi2,pclmul,popcnt")
#endif

#include "json/structural_blocks.h"

namespace json::avx512 {
namespace {

// A table of sixteen bytes once for each 128-bit lane, as the byte shuffle looks up per lane.
constexpr std::array<char, 64> fourTimes(const std::array<char, 16>& table) {
  std::array<char, 64> lanes{};
  for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = table[i % 16];
  return lanes;
}

struct Avx512 {
  // Classes of a byte, as in the AVX2 index: 1 comma, 2 colon, 4 a bracket or brace, 8 space,
  // 16 tab, line feed or carriage return.
  static __m512i classes(__m512i x) {
    static constexpr std::array<char, 64> kLowTable =
        fourTimes({8, 0, 0, 0, 0, 0, 0, 0, 0, 16, 18, 4, 1, 20, 0, 0});
    static constexpr std::array<char, 64> kHighTable =
        fourTimes({16, 0, 9, 2, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    const __m512i low_table = _mm512_loadu_si512(kLowTable.data());
    const __m512i high_table = _mm512_loadu_si512(kHighTable.data());
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i low = _mm512_shuffle_epi8(low_table, _mm512_and_si512(x, nibble));
    const __m512i high =
        _mm512_shuffle_epi8(high_table, _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble));
    return _mm512_and_si512(low, high);
  }

  static blocks::BlockMasks classify(const char* p) {
    const __m512i x = _mm512_loadu_si512(p);
    const __m512i c = classes(x);
    return {
        _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('"')),
        _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\\')),
        _mm512_test_epi8_mask(c, _mm512_set1_epi8(7)),
        _mm512_test_epi8_mask(c, _mm512_set1_epi8(0x18)),
        _mm512_cmple_epu8_mask(x, _mm512_set1_epi8(0x1F)),
    };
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
  return blocks::indexBlocksWith<Avx512>(p, blocks, available, carry, masks);
}

}  // namespace json::avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
