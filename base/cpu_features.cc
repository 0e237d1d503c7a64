/*
 * Pairs each feature name with a function that asks the processor for it. processorHas walks a
 * comma-separated list through supports and stops at the first feature that is lacking; beyond
 * x86-64 only the empty list passes. uncheckedCpuFeatures compares two lists as text and never
 * asks the processor.
 */
#include "base/cpu_features.h"

namespace base {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
// Each feature with its check, which takes only a string literal.
struct FeatureCheck {
  std::string_view name;
  bool (*supported)();
};
#define ISSUE_REPORT_FEATURE_CHECK(feature)                      \
  FeatureCheck {                                                 \
    feature, [] { return __builtin_cpu_supports(feature) != 0; } \
  }
constexpr FeatureCheck kFeatureChecks[] = {
    ISSUE_REPORT_FEATURE_CHECK("sse2"),       ISSUE_REPORT_FEATURE_CHECK("sse4.1"),
    ISSUE_REPORT_FEATURE_CHECK("sse4.2"),     ISSUE_REPORT_FEATURE_CHECK("popcnt"),
    ISSUE_REPORT_FEATURE_CHECK("pclmul"),     ISSUE_REPORT_FEATURE_CHECK("avx2"),
    ISSUE_REPORT_FEATURE_CHECK("bmi"),        ISSUE_REPORT_FEATURE_CHECK("bmi2"),
    ISSUE_REPORT_FEATURE_CHECK("avx512f"),    ISSUE_REPORT_FEATURE_CHECK("avx512bw"),
    ISSUE_REPORT_FEATURE_CHECK("vpclmulqdq"),
};
#undef ISSUE_REPORT_FEATURE_CHECK

// The four-iterator std::equal compares lengths too, so a name added to one table alone stops the
// build. Otherwise checksEveryCpuFeature could accept a name that supports reports as lacking on
// every processor.
static_assert(std::equal(std::begin(kFeatureChecks), std::end(kFeatureChecks),
                         std::begin(kCheckedCpuFeatures), std::end(kCheckedCpuFeatures),
                         [](const FeatureCheck& check, std::string_view name) {
                           return check.name == name;
                         }),
              "one check for each feature of kCheckedCpuFeatures, in its order");

bool supports(std::string_view name) {
  for (const FeatureCheck& check : kFeatureChecks) {
    if (check.name == name) return check.supported();
  }
  // An unknown name counts as lacking, as does the empty one that ends "pclmul,".
  return false;
}
#endif

}  // namespace

bool processorHas(std::string_view features) {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();  // may run before the constructors that would have done it
  return hasEveryCpuFeature(features, supports);
#else
  return features.empty();
#endif
}

std::string uncheckedCpuFeatures(std::string_view pragma, std::string_view checked) {
  std::string unchecked;
  everyListElement(pragma, [&](std::string_view name) {
    if (!name.empty() && !listHolds(checked, name)) {
      unchecked.append(unchecked.empty() ? "" : ",").append(name);
    }
    // Returning false would end the walk at this element.
    return true;
  });
  return unchecked;
}

}  // namespace base
