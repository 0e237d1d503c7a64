// The structural index with AVX2: thirty-two bytes at a time, the punctuation and white space
// found by two table lookups (one per half of each byte), and the prefix XOR as one carry-less
// multiplication. Compiled for AVX2 here alone; called only where the processor has it.
#include <immintrin.h>

#include <array>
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
#include "json/utf8_tables.h"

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
        bitsOf(x),
    };
  }

  static blocks::BlockMasks classify(const char* p) {
    const blocks::BlockMasks low = classifyHalf(p);
    const blocks::BlockMasks high = classifyHalf(p + 32);
    return {low.quote | high.quote << 32U,
            low.backslash | high.backslash << 32U,
            low.punctuation | high.punctuation << 32U,
            low.whitespace | high.whitespace << 32U,
            low.control | high.control << 32U,
            low.non_ascii | high.non_ascii << 32U};
  }

  static __m256i load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  // The UTF-8 faults of the 32 bytes at p, each byte judged with the one before it; the three
  // bytes before p are read.
  static __m256i utf8Faults(const char* p) {
    static constexpr std::array<char, 32> kBeforeHighLanes =
        blocks::perLane<2>(utf8_tables::kBeforeHigh);
    static constexpr std::array<char, 32> kBeforeLowLanes =
        blocks::perLane<2>(utf8_tables::kBeforeLow);
    static constexpr std::array<char, 32> kByteHighLanes =
        blocks::perLane<2>(utf8_tables::kByteHigh);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i byte = load(p);
    const __m256i before = load(p - 1);
    const __m256i before_high = _mm256_shuffle_epi8(
        load(kBeforeHighLanes.data()), _mm256_and_si256(_mm256_srli_epi16(before, 4), nibble));
    const __m256i before_low =
        _mm256_shuffle_epi8(load(kBeforeLowLanes.data()), _mm256_and_si256(before, nibble));
    const __m256i byte_high = _mm256_shuffle_epi8(
        load(kByteHighLanes.data()), _mm256_and_si256(_mm256_srli_epi16(byte, 4), nibble));
    const __m256i faults = _mm256_and_si256(_mm256_and_si256(before_high, before_low), byte_high);
    // A continuation byte after a continuation byte is right exactly where the byte two before
    // begins three bytes or more, or the byte three before begins four.
    const __m256i third = _mm256_subs_epu8(load(p - 2), _mm256_set1_epi8(static_cast<char>(0xDF)));
    const __m256i fourth = _mm256_subs_epu8(load(p - 3), _mm256_set1_epi8(static_cast<char>(0xEF)));
    const __m256i expected =
        _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_or_si256(third, fourth), _mm256_setzero_si256()),
                         _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(faults, expected);
  }

  static bool utf8Valid(const char* p) {
    const __m256i faults = _mm256_or_si256(utf8Faults(p), utf8Faults(p + 32));
    return _mm256_testz_si256(faults, faults) != 0;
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
