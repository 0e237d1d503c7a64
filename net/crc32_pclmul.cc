// CRC-32 by folding (crc32_folding.h) with PCLMULQDQ, four blocks at a time in four registers so
// that their multiplications overlap. Compiled here alone for PCLMULQDQ and SSE4.1, which the
// compiler uses beside it; called only where the processor has both.
#include "base/target_pragma.h"
#include "net/crc32_kernels.h"

#if defined(__x86_64__) || defined(_M_X64)

ISSUE_REPORT_TARGET_BEGIN(ISSUE_REPORT_CRC32_PCLMUL_FEATURES)

#include "net/crc32_folding.h"

namespace net::crc32_kernels {

std::uint32_t pclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t kStride = 64;
  if (size < kStride) return tableUpdate(reg, bytes, size);
  __m128i lanes[4];
  for (std::size_t i = 0; i < 4; ++i) lanes[i] = load16(bytes + 16 * i);
  lanes[0] = _mm_xor_si128(lanes[0], registerAsData(reg));
  bytes += kStride;
  size -= kStride;
  const __m128i by_stride = foldVector<8 * kStride>();
  for (; size >= kStride; bytes += kStride, size -= kStride) {
    for (std::size_t i = 0; i < 4; ++i) {
      lanes[i] = _mm_xor_si128(fold16(lanes[i], by_stride), load16(bytes + 16 * i));
    }
  }
  const __m128i by_one_block = foldVector<128>();
  __m128i block = lanes[0];
  for (int i = 1; i < 4; ++i) block = _mm_xor_si128(fold16(block, by_one_block), lanes[i]);
  return foldRest(block, bytes, size);
}

std::string_view pclmulTargetFeatures() { return kTargetFeatures; }

}  // namespace net::crc32_kernels

ISSUE_REPORT_TARGET_END

#endif
