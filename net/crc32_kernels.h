// The methods behind crc32 (crc32.h), one file each. Each works on the CRC register as it runs,
// which is the complement of the CRC-32 of the bytes so far.
#ifndef ISSUE_REPORT_NET_CRC32_KERNELS_H_
#define ISSUE_REPORT_NET_CRC32_KERNELS_H_

#include <cstddef>
#include <cstdint>

namespace net::crc32_kernels {

// The reflected CRC-32 polynomial: bit 31 - d is the coefficient of x^d, x^32 left out.
inline constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320U;

// Returns the register after `size` more bytes at `bytes`, a byte at a time (crc32_table.cc).
std::uint32_t tableUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// The same with PCLMULQDQ (crc32_pclmul.cc), on x86-64 only where the processor has it.
std::uint32_t pclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// The same with VPCLMULQDQ and AVX-512F (crc32_vpclmul.cc), on x86-64 only where the processor
// has both.
std::uint32_t vpclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

}  // namespace net::crc32_kernels

#endif  // ISSUE_REPORT_NET_CRC32_KERNELS_H_
