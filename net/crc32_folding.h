// Folding, the carry-less multiplication method of CRC computation (Gopal et al., Intel 2009), in
// the reflected bit order of gzip's CRC-32. A 128-bit block whose first byte's low bit is the
// highest coefficient stands for a polynomial of degree below 128; moving it `bits` further along
// the data multiplies it by x^bits, and what stands for it there is its remainder modulo the CRC
// polynomial: two products of its 64-bit halves with remainders of powers of x, which fit in
// 128 bits again. Data is folded that way until one block is left, whose CRC the table finishes.
//
// The files of the vector levels include this under their own target options: everything here
// has internal linkage, so that the linker never takes one level's copy for another's.
#ifndef ISSUE_REPORT_NET_CRC32_FOLDING_H_
#define ISSUE_REPORT_NET_CRC32_FOLDING_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/crc32_kernels.h"

namespace net::crc32_kernels {
namespace {

// Returns x^power modulo the CRC polynomial with bit d the coefficient of x^d.
constexpr std::uint32_t powerOfXModP(unsigned power) {
  constexpr std::uint32_t kPolynomial = 0x04C11DB7U;  // kReflectedPolynomial, bit for bit reversed
  static_assert(
      [] {
        std::uint32_t reversed = 0;
        for (int bit = 0; bit < 32; ++bit) reversed |= ((kPolynomial >> bit) & 1U) << (31 - bit);
        return reversed == kReflectedPolynomial;
      }(),
      "the polynomial in both bit orders");
  std::uint32_t remainder = 1;
  for (unsigned i = 0; i < power; ++i) {
    remainder = (remainder << 1) ^ ((remainder & 0x80000000U) != 0 ? kPolynomial : 0);
  }
  return remainder;
}

// Returns x^power modulo the polynomial as a 64-bit multiplier in the reflected order: the
// coefficient of x^d at bit 63 - d.
constexpr std::uint64_t reflectedMultiplier(unsigned power) {
  const std::uint32_t remainder = powerOfXModP(power);
  std::uint64_t multiplier = 0;
  for (int d = 0; d < 32; ++d) multiplier |= std::uint64_t{(remainder >> d) & 1U} << (63 - d);
  return multiplier;
}

// The multipliers that move a block `bits` along. Its low half stands for the coefficients
// x^127..x^64, its high half for x^63..x^0, and a carry-less product of two reflected values
// comes out one place short, hence the powers. For the low half, x^(bits + 63); for the high,
// x^(bits - 1).
struct FoldMultipliers {
  std::uint64_t low_half, high_half;
};
constexpr FoldMultipliers foldBy(unsigned bits) {
  return {reflectedMultiplier(bits + 63), reflectedMultiplier(bits - 1)};
}

// Returns the multipliers of foldBy(kBits) as one vector: the low half's in the low lane.
template <unsigned kBits>
__m128i foldVector() {
  constexpr FoldMultipliers kMultipliers = foldBy(kBits);
  return _mm_set_epi64x(static_cast<long long>(kMultipliers.high_half),
                        static_cast<long long>(kMultipliers.low_half));
}

inline __m128i load16(const unsigned char* bytes) {
  __m128i block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// Returns `block` moved along by the distance of `multipliers`.
inline __m128i fold16(__m128i block, __m128i multipliers) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, multipliers, 0x00),
                       _mm_clmulepi64_si128(block, multipliers, 0x11));
}

// Returns the register after `block`, whose folding began from register 0, and the `size` bytes
// that follow it, fewer than sixteen.
inline std::uint32_t finish(__m128i block, const unsigned char* bytes, std::size_t size) {
  unsigned char last[16];
  std::memcpy(last, &block, sizeof last);
  return tableUpdate(tableUpdate(0, last, sizeof last), bytes, size);
}

// Returns the register after `block`, from register 0, and the bytes that follow: their whole
// blocks folded in, the rest by the table.
inline std::uint32_t foldRest(__m128i block, const unsigned char* bytes, std::size_t size) {
  const __m128i by_one_block = foldVector<128>();
  for (; size >= 16; bytes += 16, size -= 16) {
    block = _mm_xor_si128(fold16(block, by_one_block), load16(bytes));
  }
  return finish(block, bytes, size);
}

// The register's value as the first 32 bits of data: a register carried into more data adds
// just what those bits add when the register is 0.
inline __m128i registerAsData(std::uint32_t reg) {
  return _mm_cvtsi32_si128(static_cast<int>(reg));
}

}  // namespace
}  // namespace net::crc32_kernels

#endif  // ISSUE_REPORT_NET_CRC32_FOLDING_H_
