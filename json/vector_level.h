// Which vector instructions the scanner's structural index uses, chosen once at run time.
#ifndef ISSUE_REPORT_JSON_VECTOR_LEVEL_H_
#define ISSUE_REPORT_JSON_VECTOR_LEVEL_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace json {

// From narrowest to widest; a level runs wherever a wider one does.
enum class VectorLevel : std::uint8_t {
  kNone,    // no index: the byte state machine alone, the reference the others must agree with
  kSse2,    // every x86-64 processor
  kAvx2,    // with PCLMULQDQ, BMI1 and BMI2
  kAvx512,  // AVX-512BW, with the same
};

// Returns the widest level this processor runs.
VectorLevel widestVectorLevel();

// Returns the level that scanners made from now on use: the widest one, unless lowered.
VectorLevel activeVectorLevel();

// Makes scanners made from now on use `level`, or the widest one where `level` is wider. For
// tests and the fuzz target, which run every level the machine has; returns the level taken.
VectorLevel setVectorLevel(VectorLevel level);

// Returns every level this processor runs, from VectorLevel::kNone up to the widest.
std::vector<VectorLevel> runnableVectorLevels();

// Returns the level's name: "none", "sse2", "avx2" or "avx512".
std::string_view vectorLevelName(VectorLevel level);

}  // namespace json

#endif  // ISSUE_REPORT_JSON_VECTOR_LEVEL_H_
