// Decoding side by side, in one run over the same bytes in memory: decodeSearchResult against
// simdjson On-Demand and RapidJSON SAX (each extracting the same fields into plain structs) and
// memchr over the bytes as the ceiling, on the 100-issue answer and on generated answers of
// 45 MiB and 900 MiB, each with its minor page faults per decode. bench/compare.sh runs it and
// prints the medians and the ratios.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "base/memory_stream.h"
#include "bench/answer_generator.h"
#include "bench/decode_check.h"
#include "bench/plain_result.h"
#include "github/decode.h"

#if ISSUE_REPORT_HAVE_SIMDJSON || ISSUE_REPORT_HAVE_RAPIDJSON
#include "bench/compare_decoders.h"
#endif

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The fixture is make_answer's answer for these; see make_answer.cc.
constexpr std::size_t kFixtureItems = 100;
constexpr std::uint64_t kFixtureSeed = 1;
// Room after the text that simdjson reads (it needs 64 bytes).
constexpr std::size_t kPadding = 64;

// One input: the answer's text with readable room after it, and what a decode must hold.
struct Input {
  std::string name;
  std::function<bench::Answer()> make;
  bench::Answer answer;
  bool made = false;

  // Makes the answer the first time it is asked for.
  const bench::Answer& get() {
    if (!made) {
      answer = make();
      answer.text.reserve(answer.text.size() + kPadding);
      made = true;
    }
    return answer;
  }
};

// Returns the minor page faults of this process so far: each is a page touched for the first
// time, which costs the virtual machines here 10-16 microseconds.
double minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bench::Answer fixture() {
  return {readFile(ISSUE_REPORT_TESTDATA "/search_100.json"),
          bench::generateAnswer(kFixtureItems, kFixtureSeed).summary};
}

Input kInputs[] = {
    {"fixture", fixture, {}, false},
    {"45MiB", [] { return bench::generateAnswerOfSize(45 * kMiB, 1); }, {}, false},
    {"900MiB", [] { return bench::generateAnswerOfSize(900 * kMiB, 1); }, {}, false},
};

// Runs `decode` over the input's text as the timed work: `decode` returns the failure of the
// decode or of its check against the generator's summary, and ends the benchmark with it. Counts
// the minor faults of the timed loop per decode.
template <typename Decode>
void run(benchmark::State& state, Input& input, Decode decode) {
  const bench::Answer& answer = input.get();
  if (answer.text.empty()) {
    state.SkipWithError("empty answer: is testdata/search_100.json there?");
    return;
  }
  const double faults_before = minorFaults();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop idiom
    if (base::Result<void> status = decode(answer); !status) {
      state.SkipWithError(status.error().message.c_str());
      break;
    }
  }
  state.counters["minflt_per_decode"] =
      benchmark::Counter(minorFaults() - faults_before, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer.text.size()));
  state.counters["answer_bytes"] = static_cast<double>(answer.text.size());
}

void ours(benchmark::State& state, Input& input) {
  run(state, input, [](const bench::Answer& answer) -> base::Result<void> {
    github::IssuesSearchResult result;
    base::MemoryStream body(answer.text);
    if (auto status = github::decodeSearchResult(body, result); !status) return status;
    benchmark::DoNotOptimize(result);
    return bench::checkDecoded(result, answer.summary);
  });
}

#if ISSUE_REPORT_HAVE_SIMDJSON
void simdjsonOnDemand(benchmark::State& state, Input& input) {
  // The parser is made for this benchmark and warmed by one untimed extract, so that its buffers
  // exist and are touched before timing starts (simdjson's intended use: one parser reused).
  bench::SimdjsonExtractor extractor;
  const bench::Answer& answer = input.get();
  {
    bench::PlainResult warm;
    if (auto status = extractor.extract(answer.text, answer.text.capacity(), warm); !status) {
      state.SkipWithError(status.error().message.c_str());
      return;
    }
  }
  run(state, input, [&extractor](const bench::Answer& a) -> base::Result<void> {
    bench::PlainResult result;
    if (auto status = extractor.extract(a.text, a.text.capacity(), result); !status) {
      return status;
    }
    benchmark::DoNotOptimize(result);
    return bench::checkPlain(result, a.summary);
  });
  state.SetLabel(std::string(bench::SimdjsonExtractor::kernel()));
}
#endif

#if ISSUE_REPORT_HAVE_RAPIDJSON
void rapidjsonSax(benchmark::State& state, Input& input, bool validate_utf8) {
  run(state, input, [validate_utf8](const bench::Answer& answer) -> base::Result<void> {
    bench::PlainResult result;
    if (auto status = bench::extractRapidJSON(answer.text, validate_utf8, result); !status) {
      return status;
    }
    benchmark::DoNotOptimize(result);
    return bench::checkPlain(result, answer.summary);
  });
}
#endif

// A control byte, which a JSON text never holds raw.
constexpr char kAbsentByte = '\x01';

// The ceiling: one pass over the bytes looking for a byte they do not hold.
void memchrCeiling(benchmark::State& state, Input& input) {
  run(state, input, [](const bench::Answer& answer) -> base::Result<void> {
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search, which writes nothing
    const void* found = std::memchr(answer.text.data(), kAbsentByte, answer.text.size());
    benchmark::DoNotOptimize(found);
    if (found != nullptr) return base::Error{"the answer holds a raw control byte"};
    return {};
  });
}

void registerInput(Input& input) {
  const auto add = [&input](const std::string& who, auto body) {
    benchmark::RegisterBenchmark((who + "/" + input.name).c_str(), [&input,
                                                                    body](benchmark::State& state) {
      body(state, input);
    })->Unit(input.name == "fixture" ? benchmark::kMicrosecond : benchmark::kMillisecond);
  };
  add("Ours", ours);
#if ISSUE_REPORT_HAVE_SIMDJSON
  add("Simdjson", simdjsonOnDemand);
#endif
#if ISSUE_REPORT_HAVE_RAPIDJSON
  add("RapidJSON", [](benchmark::State& s, Input& in) { rapidjsonSax(s, in, false); });
  add("RapidJSONUTF8", [](benchmark::State& s, Input& in) { rapidjsonSax(s, in, true); });
#endif
  add("Memchr", memchrCeiling);
}

}  // namespace

int main(int argc, char** argv) {
  for (Input& input : kInputs) registerInput(input);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
