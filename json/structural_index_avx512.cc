// The structural index with AVX-512BW: a whole block of sixty-four bytes at a time, each compare
// giving its 64-bit mask at once. Called only where the processor has AVX-512BW.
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

// Every function from here to the end is compiled for AVX-512BW, those of the headers below
// included.
ISSUE_REPORT_TARGET_BEGIN(ISSUE_REPORT_AVX512_FEATURES)

#include "json/carryless_prefix_xor.h"
#include "json/structural_blocks.h"

namespace json::avx512 {
namespace {

struct Avx512 {
  static constexpr VectorLevel kLevel = VectorLevel::kAvx512;

  // The classes of each byte by the tables given (json/nibble_classes.h).
  template <const nibble_classes::Tables& kTables>
  static __m512i classes(__m512i x) {
    static constexpr std::array<char, 64> kLowTable = blocks::perLane<4>(kTables.low);
    static constexpr std::array<char, 64> kHighTable = blocks::perLane<4>(kTables.high);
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
    const __m512i c = classes<nibble_classes::kTables>(x);
    return {
        _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('"')),
        _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\\')),
        _mm512_test_epi8_mask(c, _mm512_set1_epi8(static_cast<char>(nibble_classes::kPunctuation))),
        _mm512_test_epi8_mask(c, _mm512_set1_epi8(static_cast<char>(nibble_classes::kPunctuation |
                                                                    nibble_classes::kWhitespace))),
        _mm512_movepi8_mask(c),  // the control class is the sign bit
        _mm512_movepi8_mask(x),
    };
  }

  // The letter of a Unicode escape is the class with the sign bit, which the byte mask takes.
  static_assert(nibble_classes::kUnicodeClass == 0x80);
  static blocks::EscapeMasks escapes(const char* p) {
    const __m512i c = classes<nibble_classes::kEscapeTables>(_mm512_loadu_si512(p));
    return {_mm512_testn_epi8_mask(c, c), _mm512_movepi8_mask(c)};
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

  static std::uint64_t prefixXor(std::uint64_t bits) { return blocks::carrylessPrefixXor(bits); }
};

}  // namespace

std::size_t indexBlocks(const char* p, std::size_t blocks, std::size_t available, IndexCarry& carry,
                        std::uint64_t* masks) {
  return blocks::indexBlocksWith<Avx512>(p, blocks, available, carry, masks);
}

std::string_view targetFeatures() { return kTargetFeatures; }

}  // namespace json::avx512

ISSUE_REPORT_TARGET_END
