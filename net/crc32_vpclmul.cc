// CRC-32 by folding (crc32_folding.h) with VPCLMULQDQ: four 512-bit registers, each four blocks,
// folded 256 bytes at a time. Compiled here alone for AVX-512F and VPCLMULQDQ (with the
// PCLMULQDQ level's own features, for the blocks left); called only where the processor has them.
#include "base/target_pragma.h"
#include "net/crc32_kernels.h"

#if defined(__x86_64__) || defined(_M_X64)

ISSUE_REPORT_TARGET_BEGIN(ISSUE_REPORT_CRC32_VPCLMUL_FEATURES)

#include "net/crc32_folding.h"

namespace net::crc32_kernels {
namespace {

constexpr std::size_t kWide = 64;  // bytes in one 512-bit register

__m512i load64(const unsigned char* bytes) { return _mm512_loadu_si512(bytes); }

// Returns the multipliers of foldBy(kBits) in each 128-bit lane.
template <unsigned kBits>
__m512i wideFoldVector() {
  constexpr FoldMultipliers kMultipliers = foldBy(kBits);
  const auto low = static_cast<long long>(kMultipliers.low_half);
  const auto high = static_cast<long long>(kMultipliers.high_half);
  return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// Returns each block of `blocks` moved along by the distance of `multipliers`, XORed with `next`.
__m512i fold64(__m512i blocks, __m512i multipliers, __m512i next) {
  constexpr int kXorOfThree = 0x96;
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(blocks, multipliers, 0x00),
                                   _mm512_clmulepi64_epi128(blocks, multipliers, 0x11), next,
                                   kXorOfThree);
}

// Returns the four blocks of `blocks` folded into the last one.
__m128i foldLanes(__m512i blocks) {
  // Through memory: GCC's lane extraction reads a value it leaves undefined, which its own
  // warnings then flag.
  unsigned char lanes[kWide];
  _mm512_storeu_si512(lanes, blocks);
  const __m128i by_one_block = foldVector<128>();
  __m128i block = load16(lanes);
  for (std::size_t at = 16; at < kWide; at += 16) {
    block = _mm_xor_si128(fold16(block, by_one_block), load16(lanes + at));
  }
  return block;
}

}  // namespace

std::uint32_t vpclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t kStride = 4 * kWide;
  if (size < kStride) return pclmulUpdate(reg, bytes, size);
  __m512i lanes[4];
  for (std::size_t i = 0; i < 4; ++i) lanes[i] = load64(bytes + kWide * i);
  lanes[0] = _mm512_xor_si512(lanes[0], _mm512_zextsi128_si512(registerAsData(reg)));
  bytes += kStride;
  size -= kStride;
  const __m512i by_stride = wideFoldVector<8 * kStride>();
  for (; size >= kStride; bytes += kStride, size -= kStride) {
    for (std::size_t i = 0; i < 4; ++i) {
      lanes[i] = fold64(lanes[i], by_stride, load64(bytes + kWide * i));
    }
  }
  const __m512i by_wide = wideFoldVector<8 * kWide>();
  __m512i wide = lanes[0];
  for (std::size_t i = 1; i < 4; ++i) wide = fold64(wide, by_wide, lanes[i]);
  for (; size >= kWide; bytes += kWide, size -= kWide) wide = fold64(wide, by_wide, load64(bytes));
  return foldRest(foldLanes(wide), bytes, size);
}

std::string_view vpclmulTargetFeatures() { return kTargetFeatures; }

}  // namespace net::crc32_kernels

ISSUE_REPORT_TARGET_END

#endif
