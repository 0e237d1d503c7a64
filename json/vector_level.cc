/*
 * Detects the widest vector level once per process and keeps a separate active level, which starts
 * at the widest and which a guard can lower for a scope.
 */
#include "json/vector_level.h"

namespace json {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
VectorLevel detect() { return base::widestLevelOf(kVectorLevels); }
#else
VectorLevel detect() {
  return VectorLevel::kSse2;  // whose index, without SSE2, trusts nothing: the byte paths read all
}
#endif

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

std::vector<VectorLevel> runnableVectorLevels() {
  std::vector<VectorLevel> levels;
  for (const VectorLevelEntry& entry : kVectorLevels) {
    if (entry.level <= widestVectorLevel()) levels.push_back(entry.level);
  }
  return levels;
}

std::string_view vectorLevelName(VectorLevel level) { return vectorLevelEntry(level).name; }

ScopedVectorLevel::ScopedVectorLevel(VectorLevel level) : before_(active()) {
  // Capping keeps the active level runnable: kAvx512 asked for where kAvx2 is the widest gives
  // kAvx2.
  const VectorLevel widest = widestVectorLevel();
  active() = level > widest ? widest : level;
}

// Guards must end in the reverse order of their making, since each puts back the level it found.
ScopedVectorLevel::~ScopedVectorLevel() { active() = before_; }

}  // namespace json
