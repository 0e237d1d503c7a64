#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(CpuFeatures, ListsOfCheckedFeatures) {
  struct Case {
    std::string_view features;
    bool checked;
  };
  constexpr Case kCases[] = {
      {"", true},
      {"sse4.1", true},
      {"avx512f,vpclmulqdq,pclmul,sse4.1", true},
      {"avx", false},            // implied by avx2, but not checked
      {"pclmul,sse4_1", false},  // the compiler's spelling has a dot
      {"pclmul,", false},        // an empty name is none
      {"PCLMUL", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.features);
    EXPECT_EQ(checksEveryCpuFeature(c.features), c.checked);
  }
}

// A processor that lacks any one feature of a list does not run the list.
TEST(CpuFeatures, EveryFeatureOfAListIsTested) {
  constexpr std::string_view kList = "avx512f,vpclmulqdq,pclmul,sse4.1";
  everyListElement(kList, [&](std::string_view missing) {
    SCOPED_TRACE(missing);
    EXPECT_FALSE(hasEveryCpuFeature(kList, [missing](std::string_view f) { return f != missing; }));
    return true;
  });
  EXPECT_TRUE(hasEveryCpuFeature(kList, [](std::string_view) { return true; }));
  EXPECT_TRUE(hasEveryCpuFeature("", [](std::string_view) { return false; }));
  EXPECT_TRUE(processorHas(""));
}

TEST(CpuFeatures, FeaturesThatAPragmaNamesAndACheckDoesNotTest) {
  struct Case {
    std::string_view pragma, checked, want;
  };
  constexpr Case kCases[] = {
      {"", "", ""},
      {"pclmul", "pclmul", ""},
      {"pclmul,sse4.1", "pclmul", "sse4.1"},
      {"avx512f,vpclmulqdq,pclmul,sse4.1", "pclmul,avx512f", "vpclmulqdq,sse4.1"},
      {"sse4.1", "sse4.1,sse4.2", ""},  // a check may test more than the code needs
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pragma) + " / " + std::string(c.checked));
    EXPECT_EQ(uncheckedCpuFeatures(c.pragma, c.checked), c.want);
    EXPECT_EQ(checksCpuFeaturesOf(c.checked, c.pragma), c.want.empty());
  }
}

}  // namespace
}  // namespace base
