#include "json/vector_level.h"

#include <gtest/gtest.h>

#include <vector>

namespace json {
namespace {

TEST(VectorLevel, AGuardLowersTheActiveLevelWhileItLives) {
  const VectorLevel widest = widestVectorLevel();
  ASSERT_EQ(activeVectorLevel(), widest);
  {
    const ScopedVectorLevel none(VectorLevel::kNone);
    EXPECT_EQ(activeVectorLevel(), VectorLevel::kNone);
    {
      const ScopedVectorLevel wider(VectorLevel::kAvx512);  // never above what the machine runs
      EXPECT_EQ(activeVectorLevel(), widest);
    }
    EXPECT_EQ(activeVectorLevel(), VectorLevel::kNone);
  }
  EXPECT_EQ(activeVectorLevel(), widest);
}

TEST(VectorLevel, RunnableLevelsGoFromNoneToTheWidest) {
  const std::vector<VectorLevel> levels = runnableVectorLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), VectorLevel::kNone);
  EXPECT_EQ(levels.back(), widestVectorLevel());
  for (const VectorLevel level : levels) {
    SCOPED_TRACE(vectorLevelName(level));
    EXPECT_EQ(vectorLevelEntry(level).index_blocks == nullptr, level == VectorLevel::kNone);
  }
}

// Whatever a level's target pragma names, its check asks the processor for, so that its code
// runs nowhere it could meet an instruction the processor lacks.
TEST(VectorLevel, TheCheckTestsEveryFeatureThePragmaNames) {
  for (const VectorLevelEntry& entry : kVectorLevels) {
    if (entry.target_features == nullptr) continue;
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(base::uncheckedCpuFeatures(entry.target_features(), entry.features), "");
  }
}

}  // namespace
}  // namespace json
