// The processor features that code compiled for more instructions than the build's own may need,
// named as the compiler's target option names them, and the one check of them at run time. Each
// vector level of a routine names its features in one string, which both its target pragma
// (base/target_pragma.h) and this check read.
#ifndef ISSUE_REPORT_BASE_CPU_FEATURES_H_
#define ISSUE_REPORT_BASE_CPU_FEATURES_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "base/comma_list.h"

namespace base {

// The features that processorHas checks.
inline constexpr std::string_view kCheckedCpuFeatures[] = {
    "sse2", "sse4.1", "sse4.2",  "popcnt",   "pclmul",     "avx2",
    "bmi",  "bmi2",   "avx512f", "avx512bw", "vpclmulqdq",
};

// Returns whether `has` holds for every feature of `features` (names separated by commas, empty
// for none): the rule of processorHas, against a processor that `has` describes.
template <typename Has>
constexpr bool hasEveryCpuFeature(std::string_view features, Has has) {
  return features.empty() || everyListElement(features, has);
}

// Returns whether `features` names only features that processorHas checks.
constexpr bool checksEveryCpuFeature(std::string_view features) {
  return hasEveryCpuFeature(features, [](std::string_view name) {
    return std::find(std::begin(kCheckedCpuFeatures), std::end(kCheckedCpuFeatures), name) !=
           std::end(kCheckedCpuFeatures);
  });
}

// Returns whether this processor runs every feature of `features`, each of them one that
// checksEveryCpuFeature accepts. Beyond x86-64 it runs none.
bool processorHas(std::string_view features);

// Returns the widest level of `levels` that this processor runs: a table from narrowest to
// widest whose entries have a `level` and its `features`, the first needing none.
template <typename Entry, std::size_t kSize>
auto widestLevelOf(const Entry (&levels)[kSize]) {
  for (std::size_t i = kSize - 1; i > 0; --i) {
    if (processorHas(levels[i].features)) return levels[i].level;
  }
  return levels[0].level;
}

// Returns, separated by commas, the features that a level's target pragma names (`pragma`) and
// its check (`checked`) does not test; empty when it tests them all. For the tests of each level
// table.
std::string uncheckedCpuFeatures(std::string_view pragma, std::string_view checked);

// Returns whether `checked` tests every feature that `pragma` names, as uncheckedCpuFeatures
// finds none; for a compile-time check that a level's dispatch holds.
constexpr bool checksCpuFeaturesOf(std::string_view checked, std::string_view pragma) {
  return everyListElement(pragma, [checked](std::string_view name) {
    return name.empty() || listHolds(checked, name);
  });
}

}  // namespace base

#endif  // ISSUE_REPORT_BASE_CPU_FEATURES_H_
