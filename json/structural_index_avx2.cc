// The structural index with AVX2: thirty-two bytes at a time, the classes of the bytes (quote,
// backslash, punctuation, white space, control bytes) found by two table lookups (one per half of
// each byte), and the prefix XOR as one carry-less multiplication. Called only where the
// processor has AVX2.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "json/index_blocks.h"
#include "json/nibble_classes.h"
#include "json/syntax.h"
#include "json/utf8_tables.h"
#include "json/vector_features.h"
#include "json/vector_level.h"

// Every function from here to the end is compiled for AVX2, those of the headers below included.
ISSUE_REPORT_TARGET_BEGIN(ISSUE_REPORT_AVX2_FEATURES)

#include "json/carryless_prefix_xor.h"
#include "json/structural_blocks.h"

namespace json::avx2 {
namespace {

struct Avx2 {
  static constexpr VectorLevel kLevel = VectorLevel::kAvx2;

  static __m256i load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  // The classes of each byte by the tables given (json/nibble_classes.h).
  template <const nibble_classes::Tables& kTables>
  static __m256i classes(__m256i x) {
    static constexpr std::array<char, 32> kLowLanes = blocks::perLane<2>(kTables.low);
    static constexpr std::array<char, 32> kHighLanes = blocks::perLane<2>(kTables.high);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(load(kLowLanes.data()), _mm256_and_si256(x, nibble));
    const __m256i high = _mm256_shuffle_epi8(load(kHighLanes.data()),
                                             _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    return _mm256_and_si256(low, high);
  }

  static std::uint64_t bitsOf(__m256i hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
  }

  // Bits of the bytes whose classes hold none of `wanted`.
  static std::uint64_t noneOf(__m256i classes, std::uint8_t wanted) {
    const __m256i held = _mm256_and_si256(classes, _mm256_set1_epi8(static_cast<char>(wanted)));
    return bitsOf(_mm256_cmpeq_epi8(held, _mm256_setzero_si256()));
  }

  static_assert(nibble_classes::kControl == 0x80 && nibble_classes::kQuote == 0x40 &&
                nibble_classes::kBackslash == 0x20);
  static blocks::BlockMasks classifyHalf(const char* p) {
    const __m256i x = load(p);
    const __m256i c = classes<nibble_classes::kTables>(x);
    // Adding the classes to themselves shifts each byte's up by one and drops the top one: the
    // sign bits of c, 2c and 4c are the control bytes, the quotes and the backslashes, and what
    // 8c keeps is punctuation or white space.
    const __m256i c2 = _mm256_add_epi8(c, c);
    const __m256i c4 = _mm256_add_epi8(c2, c2);
    const __m256i c8 = _mm256_add_epi8(c4, c4);
    return {
        bitsOf(c2),
        bitsOf(c4),
        ~noneOf(c, nibble_classes::kPunctuation) & 0xFFFFFFFFU,
        ~noneOf(c8, 0xFF) & 0xFFFFFFFFU,
        bitsOf(c),
        bitsOf(x),
    };
  }

  static blocks::BlockMasks classify(const char* p) {
    const blocks::BlockMasks low = classifyHalf(p);
    const blocks::BlockMasks high = classifyHalf(p + 32);
    return {low.quote | high.quote << 32U,
            low.backslash | high.backslash << 32U,
            low.punctuation | high.punctuation << 32U,
            low.breaks | high.breaks << 32U,
            low.control | high.control << 32U,
            low.non_ascii | high.non_ascii << 32U};
  }

  // The letter of a Unicode escape is the class with the sign bit, which the byte mask takes.
  static_assert(nibble_classes::kUnicodeClass == 0x80);
  static blocks::EscapeMasks escapesHalf(const char* p) {
    const __m256i c = classes<nibble_classes::kEscapeTables>(load(p));
    return {noneOf(c, 0xFF), bitsOf(c)};
  }

  static blocks::EscapeMasks escapes(const char* p) {
    const blocks::EscapeMasks low = escapesHalf(p);
    const blocks::EscapeMasks high = escapesHalf(p + 32);
    return {low.others | high.others << 32U, low.unicode | high.unicode << 32U};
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

  static std::uint64_t prefixXor(std::uint64_t bits) { return blocks::carrylessPrefixXor(bits); }
};

}  // namespace

std::size_t indexBlocks(const char* p, std::size_t blocks, std::size_t available, IndexCarry& carry,
                        std::uint64_t* masks) {
  return blocks::indexBlocksWith<Avx2>(p, blocks, available, carry, masks);
}

std::string_view targetFeatures() { return kTargetFeatures; }

}  // namespace json::avx2

ISSUE_REPORT_TARGET_END
