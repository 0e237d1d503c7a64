// Which vector instructions the scanner's structural index uses, chosen once at run time, and the
// one table that says what each level is.
#ifndef ISSUE_REPORT_JSON_VECTOR_LEVEL_H_
#define ISSUE_REPORT_JSON_VECTOR_LEVEL_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/cpu_features.h"
#include "json/index_blocks.h"
#include "json/vector_features.h"

namespace json {

// From narrowest to widest; a level runs wherever a wider one does.
enum class VectorLevel : std::uint8_t {
  kNone,  // no index: the byte state machine alone, the reference the others must agree with
  kSse2,
  kAvx2,
  kAvx512,
};

// Each level's index (json/structural_index_<name>.cc), and the features that its file's target
// pragma names (base/target_pragma.h).
namespace sse2 {
IndexBlocks indexBlocks;
}  // namespace sse2
namespace avx2 {
IndexBlocks indexBlocks;
std::string_view targetFeatures();
}  // namespace avx2
namespace avx512 {
IndexBlocks indexBlocks;
std::string_view targetFeatures();
}  // namespace avx512

struct VectorLevelEntry {
  VectorLevel level;
  std::string_view name;
  IndexBlocksFunction index_blocks;  // nullptr: no index
  // What the processor must have, as the level's target pragma names it; empty for none.
  std::string_view features;
  // Whether the index checks that the bytes are well-formed UTF-8 (with a byte shuffle for the
  // lookup tables); without it only ASCII blocks count as well formed.
  bool checks_utf8;
  // The features that the index's target pragma names, for the test that `features` covers
  // them; nullptr where the index is compiled for the build's own instructions.
  std::string_view (*target_features)();
};

// The levels, from narrowest to widest, in the order of the enum.
inline constexpr VectorLevelEntry kVectorLevels[] = {
    {VectorLevel::kNone, "none", nullptr, "", false, nullptr},
    {VectorLevel::kSse2, "sse2", sse2::indexBlocks, ISSUE_REPORT_SSE2_FEATURES, false, nullptr},
    {VectorLevel::kAvx2, "avx2", avx2::indexBlocks, ISSUE_REPORT_AVX2_FEATURES, true,
     avx2::targetFeatures},
    {VectorLevel::kAvx512, "avx512", avx512::indexBlocks, ISSUE_REPORT_AVX512_FEATURES, true,
     avx512::targetFeatures},
};

static_assert(
    [] {
      for (const VectorLevelEntry& entry : kVectorLevels) {
        if (!base::checksEveryCpuFeature(entry.features)) return false;
      }
      return true;
    }(),
    "every feature a level names has its check in base/cpu_features.cc");

static_assert([] {
  for (std::size_t i = 0; i < std::size(kVectorLevels); ++i) {
    if (static_cast<std::size_t>(kVectorLevels[i].level) != i) return false;
  }
  return true;
}());

constexpr const VectorLevelEntry& vectorLevelEntry(VectorLevel level) {
  return kVectorLevels[static_cast<std::size_t>(level)];
}

// Returns the widest level this processor runs.
VectorLevel widestVectorLevel();

// Returns the level that scanners use unless they are given one: the widest, unless lowered.
VectorLevel activeVectorLevel();

// Returns every level this processor runs, from VectorLevel::kNone up to the widest.
std::vector<VectorLevel> runnableVectorLevels();

// Returns the level's name: "none", "sse2", "avx2" or "avx512".
std::string_view vectorLevelName(VectorLevel level);

// Makes `level` (or the widest, where `level` is wider) the active level while it lives, and the
// one before again when it ends. For tests and the fuzz target, which run every level there is.
class ScopedVectorLevel {
 public:
  explicit ScopedVectorLevel(VectorLevel level);
  ~ScopedVectorLevel();
  ScopedVectorLevel(const ScopedVectorLevel&) = delete;
  ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

 private:
  VectorLevel before_;
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_VECTOR_LEVEL_H_
