#include "json/vector_level.h"

#include <array>

namespace json {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
// The processor features that a level's list may name, each with its run-time check (which
// takes only a string literal).
struct CpuFeature {
  std::string_view name;
  bool (*supported)();
};
#define ISSUE_REPORT_CPU_FEATURE(feature)                        \
  CpuFeature {                                                   \
    feature, [] { return __builtin_cpu_supports(feature) != 0; } \
  }
constexpr std::array<CpuFeature, 8> kCpuFeatures = {
    ISSUE_REPORT_CPU_FEATURE("sse2"),    ISSUE_REPORT_CPU_FEATURE("popcnt"),
    ISSUE_REPORT_CPU_FEATURE("pclmul"),  ISSUE_REPORT_CPU_FEATURE("bmi"),
    ISSUE_REPORT_CPU_FEATURE("bmi2"),    ISSUE_REPORT_CPU_FEATURE("avx2"),
    ISSUE_REPORT_CPU_FEATURE("avx512f"), ISSUE_REPORT_CPU_FEATURE("avx512bw"),
};
#undef ISSUE_REPORT_CPU_FEATURE

constexpr const CpuFeature* featureNamed(std::string_view name) {
  for (const CpuFeature& feature : kCpuFeatures) {
    if (feature.name == name) return &feature;
  }
  return nullptr;
}

// Calls `each` with every name of a comma-separated list; stops at the first false it returns.
template <typename Each>
constexpr bool everyFeature(std::string_view list, Each each) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (!each(list.substr(0, comma))) return false;
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return true;
}

static_assert(
    [] {
      for (const VectorLevelEntry& entry : kVectorLevels) {
        const auto known = [](std::string_view name) { return featureNamed(name) != nullptr; };
        if (!everyFeature(entry.features, known)) return false;
      }
      return true;
    }(),
    "every feature a level names has its check in kCpuFeatures");

bool processorHas(std::string_view features) {
  return everyFeature(features,
                      [](std::string_view name) { return featureNamed(name)->supported(); });
}

VectorLevel detect() {
  __builtin_cpu_init();
  VectorLevel widest = VectorLevel::kNone;
  for (const VectorLevelEntry& entry : kVectorLevels) {
    if (processorHas(entry.features)) widest = entry.level;
  }
  return widest;
}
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
  const VectorLevel widest = widestVectorLevel();
  active() = level > widest ? widest : level;
}

ScopedVectorLevel::~ScopedVectorLevel() { active() = before_; }

}  // namespace json
