// The methods behind crc32 (crc32.h), one file each, and the one table that says what each level
// is. Each method works on the CRC register as it runs, which is the complement of the CRC-32 of
// the bytes so far.
#ifndef ISSUE_REPORT_NET_CRC32_KERNELS_H_
#define ISSUE_REPORT_NET_CRC32_KERNELS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/cpu_features.h"
#include "net/crc32.h"

// The instruction sets of the levels beyond the table, as the compiler's target option names
// them: each file's target pragma (base/target_pragma.h) and the level's check of the processor
// read the same string.
#define ISSUE_REPORT_CRC32_PCLMUL_FEATURES "pclmul,sse4.1"
#define ISSUE_REPORT_CRC32_VPCLMUL_FEATURES "avx512f,vpclmulqdq,pclmul,sse4.1"

namespace net::crc32_kernels {

// The reflected CRC-32 polynomial: bit 31 - d is the coefficient of x^d, x^32 left out.
inline constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320U;

// Returns the register after `size` more bytes at `bytes`.
using Update = std::uint32_t (*)(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// A byte at a time (crc32_table.cc).
std::uint32_t tableUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// With PCLMULQDQ (crc32_pclmul.cc), on x86-64 only where the processor has it.
std::uint32_t pclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// With VPCLMULQDQ and AVX-512F (crc32_vpclmul.cc), on x86-64 only where the processor has both.
std::uint32_t vpclmulUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size);

// The features that the target pragmas of the last two files name (base/target_pragma.h).
std::string_view pclmulTargetFeatures();
std::string_view vpclmulTargetFeatures();

struct LevelEntry {
  Crc32Level level;
  std::string_view name;
  Update update;
  std::string_view features;  // what the processor must have, as the level's pragma names it
  // The features that the level's target pragma names, for the test that `features` covers
  // them; nullptr for the table, which is compiled for the build's own instructions.
  std::string_view (*target_features)();
};

// The levels this build has, from narrowest to widest, in the order of the enum.
inline constexpr LevelEntry kLevels[] = {
    {Crc32Level::kTable, "table", tableUpdate, "", nullptr},
#if defined(__x86_64__) || defined(_M_X64)
    {Crc32Level::kPclmul, "pclmul", pclmulUpdate, ISSUE_REPORT_CRC32_PCLMUL_FEATURES,
     pclmulTargetFeatures},
    {Crc32Level::kVpclmul, "vpclmul", vpclmulUpdate, ISSUE_REPORT_CRC32_VPCLMUL_FEATURES,
     vpclmulTargetFeatures},
#endif
};

static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kLevels); ++i) {
        if (static_cast<std::size_t>(kLevels[i].level) != i) return false;
        if (!base::checksEveryCpuFeature(kLevels[i].features)) return false;
      }
      return true;
    }(),
    "the levels in the order of the enum, every feature they name checked in base/cpu_features.cc");

}  // namespace net::crc32_kernels

#endif  // ISSUE_REPORT_NET_CRC32_KERNELS_H_
