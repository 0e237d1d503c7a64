// Throughput of decodeSearchResult: over the committed 100-issue answer, handed over whole and in
// 16 KiB reads as a network body arrives, and over a generated answer of 256 MiB, made once when
// the program starts and never written to disk.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/memory_stream.h"
#include "bench/answer_generator.h"
#include "bench/decode_check.h"
#include "github/decode.h"

namespace {

constexpr std::size_t kWhole = 0;  // one read for the whole answer
constexpr std::size_t kChunk = std::size_t{16} << 10;
constexpr std::size_t kLargeBytes = std::size_t{256} << 20;
// The fixture is make_answer's answer for these; see make_answer.cc.
constexpr std::size_t kFixtureItems = 100;
constexpr std::uint64_t kFixtureSeed = 1;

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const bench::Answer& fixture() {
  static const bench::Answer kFixture{readFile(ISSUE_REPORT_TESTDATA "/search_100.json"),
                                      bench::generateAnswer(kFixtureItems, kFixtureSeed).summary};
  return kFixture;
}

const bench::Answer& largeAnswer() {
  static const bench::Answer kLarge = bench::generateAnswerOfSize(kLargeBytes, 1);
  return kLarge;
}

base::Result<void> decode(std::string_view text, std::size_t chunk,
                          github::IssuesSearchResult& result) {
  base::MemoryStream body(text, chunk == kWhole ? text.size() : chunk);
  return github::decodeSearchResult(body, result);
}

// Times decodes of `answer`; each one is checked against the generator's summary (a walk over
// the issues, small beside the decode).
void runDecode(benchmark::State& state, const bench::Answer& answer, std::size_t chunk) {
  if (answer.text.empty()) {
    state.SkipWithError("empty answer: is testdata/search_100.json there?");
    return;
  }
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop idiom
    github::IssuesSearchResult result;
    base::Result<void> status = decode(answer.text, chunk, result);
    if (status) status = bench::checkDecoded(result, answer.summary);
    if (!status) {
      state.SkipWithError(status.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer.text.size()));
  state.counters["items"] = static_cast<double>(answer.summary.items);
}

void BM_DecodeFixtureWhole(benchmark::State& state) { runDecode(state, fixture(), kWhole); }
void BM_DecodeFixture16KiB(benchmark::State& state) { runDecode(state, fixture(), kChunk); }
void BM_DecodeLargeWhole(benchmark::State& state) { runDecode(state, largeAnswer(), kWhole); }
void BM_DecodeLarge16KiB(benchmark::State& state) { runDecode(state, largeAnswer(), kChunk); }

BENCHMARK(BM_DecodeFixtureWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFixture16KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLargeWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeLarge16KiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
