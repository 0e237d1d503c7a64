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
#include "json/utf8_tables.h"

namespace json::avx512 {
namespace {

struct Avx512 {
  // Classes of a byte, as in the AVX2 index: 1 comma, 2 colon, 4 a bracket or brace, 8 space,
  // 16 tab, line feed or carriage return.
  static __m512i classes(__m512i x) {
    static constexpr std::array<char, 64> kLowTable =
        blocks::perLane<4>({8, 0, 0, 0, 0, 0, 0, 0, 0, 16, 18, 4, 1, 20, 0, 0});
    static constexpr std::array<char, 64> kHighTable =
        blocks::perLane<4>({16, 0, 9, 2, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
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
        _mm512_movepi8_mask(x),
    };
  }

  // Whether the 64 bytes at p are well-formed UTF-8, each byte judged with the one before it; the
  // three bytes before p are read.
  static bool utf8Valid(const char* p) {
    static constexpr std::array<char, 64> kBeforeHighLanes =
        blocks::perLane<4>(utf8_tables::kBeforeHigh);
    static constexpr std::array<char, 64> kBeforeLowLanes =
        blocks::perLane<4>(utf8_tables::kBeforeLow);
    static constexpr std::array<char, 64> kByteHighLanes =
        blocks::perLane<4>(utf8_tables::kByteHigh);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i byte = _mm512_loadu_si512(p);
    const __m512i before = _mm512_loadu_si512(p - 1);
    const __m512i before_high =
        _mm512_shuffle_epi8(_mm512_loadu_si512(kBeforeHighLanes.data()),
                            _mm512_and_si512(_mm512_srli_epi16(before, 4), nibble));
    const __m512i before_low = _mm512_shuffle_epi8(_mm512_loadu_si512(kBeforeLowLanes.data()),
                                                   _mm512_and_si512(before, nibble));
    const __m512i byte_high =
        _mm512_shuffle_epi8(_mm512_loadu_si512(kByteHighLanes.data()),
                            _mm512_and_si512(_mm512_srli_epi16(byte, 4), nibble));
    const __m512i faults = _mm512_and_si512(_mm512_and_si512(before_high, before_low), byte_high);
    // A continuation byte after a continuation byte is right exactly where the byte two before
    // begins three bytes or more, or the byte three before begins four.
    const __mmask64 expected = _mm512_cmpge_epu8_mask(_mm512_loadu_si512(p - 2),
                                                      _mm512_set1_epi8(static_cast<char>(0xE0))) |
                               _mm512_cmpge_epu8_mask(_mm512_loadu_si512(p - 3),
                                                      _mm512_set1_epi8(static_cast<char>(0xF0)));
    const __m512i wanted =
        _mm512_maskz_mov_epi8(expected, _mm512_set1_epi8(static_cast<char>(0x80)));
    return _mm512_test_epi8_mask(_mm512_xor_si512(faults, wanted),
                                 _mm512_xor_si512(faults, wanted)) == 0;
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
