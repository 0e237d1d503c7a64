// Unescaping well-formed text 32 bytes at a time with AVX2. Called only where the processor has
// AVX2.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "json/syntax.h"
#include "json/vector_features.h"
#include "json/vector_level.h"

ISSUE_REPORT_TARGET_BEGIN(ISSUE_REPORT_AVX2_FEATURES)

// This run is taken at every level from kAvx2 up (blockRun in unescape.cc), so each of those
// levels must check every feature this file is compiled for.
static_assert(
    [] {
      for (const json::VectorLevelEntry& entry : json::kVectorLevels) {
        if (entry.level >= json::VectorLevel::kAvx2 &&
            !base::checksCpuFeaturesOf(entry.features, kTargetFeatures)) {
          return false;
        }
      }
      return true;
    }(),
    "every level from avx2 up checks the features that the AVX2 unescaping is compiled for");

#include "json/unescape_blocks.h"

namespace json::unescape_blocks::avx2 {
namespace {

struct Avx2Copy {
  static constexpr std::size_t kSize = 32;

  static BlockMasks copy(const char* p, char* out) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), x);
    return {static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('"')))),
            static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\\'))))};
  }
};

}  // namespace

Run unescapeRun(const char* in, const char* last, const char* end, char* at) {
  return unescapeRunWith<Avx2Copy>(in, last, end, at);
}

}  // namespace json::unescape_blocks::avx2

ISSUE_REPORT_TARGET_END
