// The prefix XOR of the structural index as one carry-less multiplication, for the levels that
// have PCLMULQDQ. Included after a level's target pragma, so that it is compiled for that level;
// internal linkage, so that no level's copy stands in for another's.
#ifndef ISSUE_REPORT_JSON_CARRYLESS_PREFIX_XOR_H_
#define ISSUE_REPORT_JSON_CARRYLESS_PREFIX_XOR_H_

#include <immintrin.h>

#include <cstdint>

namespace json::blocks {
namespace {

// Returns bits with bit i the xor of bits 0 to i: the product with all ones, without carries.
inline std::uint64_t carrylessPrefixXor(std::uint64_t bits) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

}  // namespace
}  // namespace json::blocks

#endif  // ISSUE_REPORT_JSON_CARRYLESS_PREFIX_XOR_H_
