/*
 * Asks the processor once for its widest level and keeps the answer in a function-local static. A
 * second static holds the level in use, which starts at that answer and changes only through
 * setVectorLevel. Lowering it therefore leaves the widest level and the list of runnable ones as
 * they were.
 */
#include "json/vector_level.h"

namespace json {
namespace {

VectorLevel detect() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  // Both wider levels need all four of these, so a processor with AVX2 but no BMI2 gets kSse2.
  const bool with_bits = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("bmi") &&
                         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  if (with_bits && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f")) {
    return VectorLevel::kAvx512;
  }
  if (with_bits && __builtin_cpu_supports("avx2")) return VectorLevel::kAvx2;
  return VectorLevel::kSse2;
#else
  return VectorLevel::kSse2;  // whose index, without SSE2, trusts nothing: the byte paths read all
#endif
}

VectorLevel& active() {
  static VectorLevel level = widestVectorLevel();
  return level;
}

}  // namespace

VectorLevel widestVectorLevel() {
  static const VectorLevel kWidest = detect();
  return kWidest;
}

VectorLevel activeVectorLevel() { return active(); }

VectorLevel setVectorLevel(VectorLevel level) {
  const VectorLevel widest = widestVectorLevel();
  // The enumerators' order makes this a clamp: kAvx512 asked of an AVX2 machine stores and returns
  // kAvx2.
  return active() = level > widest ? widest : level;
}

std::vector<VectorLevel> runnableVectorLevels() {
  std::vector<VectorLevel> levels;
  for (const VectorLevel level :
       {VectorLevel::kNone, VectorLevel::kSse2, VectorLevel::kAvx2, VectorLevel::kAvx512}) {
    if (level <= widestVectorLevel()) levels.push_back(level);
  }
  return levels;
}

std::string_view vectorLevelName(VectorLevel level) {
  switch (level) {
  case VectorLevel::kNone: return "none";
  case VectorLevel::kSse2: return "sse2";
  case VectorLevel::kAvx2: return "avx2";
  case VectorLevel::kAvx512: return "avx512";
  }
  return "none";
}

}  // namespace json
