// Escaping and rendering: escapeHTMLText and escapeURLAttr over short and long values, with and
// without bytes to escape, and the report of the 100-issue answer into a stream that discards
// it. Besides the rate, each benchmark counts the heap allocations per call (alloc_count.cc) and
// whether the escaper's result is a copy.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/escape/escape.h"
#include "app/issue_list.h"
#include "base/memory_stream.h"
#include "base/output_stream.h"
#include "bench/alloc_count.h"
#include "github/decode.h"

namespace {

constexpr std::size_t kLong = 4096;

// Returns `piece` repeated up to `size` bytes.
std::string repeat(std::string_view piece, std::size_t size) {
  std::string text;
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

// Text content: a title as most are, one with markup bytes, and body-sized versions of both
// (with UTF-8 beyond ASCII, which is copied as it is).
const std::string kTextShortPlain = "Crash when the cache directory is missing";
const std::string kTextShortEscaped = "Don't parse <tags> & \"quotes\" + more";
const std::string kTextLongPlain = repeat(
    "The build fails on Debian 12 with GCC 12.2; see the log below. Ça marche sur 11. ", kLong);
const std::string kTextLongEscaped =
    repeat("Calling `parse(\"a<b\")` & then `x + y` returns <nil>; it's expected to fail. ", kLong);

// Link targets: an issue URL, a URL with a query to normalize and escape, and long ones.
const std::string kURLShortPlain = "https://github.com/lanternfish-io/glowmap/issues/1686";
const std::string kURLShortEscaped = "https://example.com/search?q=a b&x='1'&y=<z>";
const std::string kURLLongPlain =
    "https://github.com/lanternfish-io/glowmap/" + repeat("segment-1686/", kLong - 42);
const std::string kURLLongEscaped =
    "https://example.com/search?" + repeat("q=a b&x='1'&y=<z>&p=%zz%41&", kLong - 27);
const std::string kURLBlocked = "javascript:alert(1)";

using Escaper = escape::Text (*)(escape::Value);

void BM_Escape(benchmark::State& state, Escaper escaper, const std::string& text) {
  const escape::Value value = std::string_view{text};
  bool copied = false;
  const std::size_t before = bench::allocationCount();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop idiom
    const escape::Text escaped = escaper(value);
    copied = escaped.owns();
    benchmark::DoNotOptimize(escaped.view().data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] =
      static_cast<double>(bench::allocationCount() - before) / calls;
  state.counters["copied"] = copied ? 1 : 0;
  state.counters["value_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(BM_Escape, HTMLText_short_plain, escape::escapeHTMLText, kTextShortPlain);
BENCHMARK_CAPTURE(BM_Escape, HTMLText_short_escaped, escape::escapeHTMLText, kTextShortEscaped);
BENCHMARK_CAPTURE(BM_Escape, HTMLText_long_plain, escape::escapeHTMLText, kTextLongPlain);
BENCHMARK_CAPTURE(BM_Escape, HTMLText_long_escaped, escape::escapeHTMLText, kTextLongEscaped);
BENCHMARK_CAPTURE(BM_Escape, URLAttr_short_plain, escape::escapeURLAttr, kURLShortPlain);
BENCHMARK_CAPTURE(BM_Escape, URLAttr_short_escaped, escape::escapeURLAttr, kURLShortEscaped);
BENCHMARK_CAPTURE(BM_Escape, URLAttr_long_plain, escape::escapeURLAttr, kURLLongPlain);
BENCHMARK_CAPTURE(BM_Escape, URLAttr_long_escaped, escape::escapeURLAttr, kURLLongEscaped);
BENCHMARK_CAPTURE(BM_Escape, URLAttr_short_blocked, escape::escapeURLAttr, kURLBlocked);

// Discards what is written; counts the writes and the bytes.
class NullOutput final : public base::OutputStream {
 public:
  base::Result<void> write(std::string_view bytes) override {
    ++writes_;
    bytes_ += bytes.size();
    return {};
  }
  std::size_t writes() const { return writes_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t writes_ = 0;
  std::size_t bytes_ = 0;
};

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_RenderIssueList(benchmark::State& state) {
  const std::string answer = readFile(ISSUE_REPORT_TESTDATA "/search_100.json");
  github::IssuesSearchResult result;
  base::MemoryStream body(answer);
  base::Result<void> ready = answer.empty()
                                 ? base::Result<void>(base::Error{"no testdata/search_100.json"})
                                 : github::decodeSearchResult(body, result);
  if (ready) ready = app::prepareIssueList();
  if (!ready) {
    state.SkipWithError(ready.error().message.c_str());
    return;
  }
  NullOutput out;
  const std::size_t before = bench::allocationCount();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop idiom
    if (base::Result<void> rendered = app::renderIssueList(out, result); !rendered) {
      state.SkipWithError(rendered.error().message.c_str());
      break;
    }
  }
  const double renders = static_cast<double>(state.iterations());
  state.counters["allocs_per_render"] =
      static_cast<double>(bench::allocationCount() - before) / renders;
  state.counters["writes_per_render"] = static_cast<double>(out.writes()) / renders;
  state.counters["report_bytes"] = static_cast<double>(out.bytes()) / renders;
  state.counters["items"] = static_cast<double>(result.Items ? result.Items->size() : 0);
  state.SetBytesProcessed(static_cast<std::int64_t>(out.bytes()));
}
BENCHMARK(BM_RenderIssueList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
