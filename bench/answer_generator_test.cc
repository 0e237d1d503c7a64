/*
 * Checks the generator against a stored fixture, against itself and against the decoder: the
 * output matches the fixture byte for byte, the streamed pieces join up to the whole answer, and a
 * decode finds what the summary says.
 */
#include "bench/answer_generator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "base/memory_stream.h"
#include "bench/decode_check.h"
#include "github/decode.h"

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AnswerGenerator, FixtureIsMakeAnswerOutput) {
  const std::string fixture = readFile(ISSUE_REPORT_TESTDATA "/search_100.json");
  ASSERT_FALSE(fixture.empty());
  // Compares with == inside EXPECT_TRUE so that a mismatch does not print both long texts.
  EXPECT_TRUE(fixture == bench::generateAnswer(100, 1).text)
      << "the generator changed: remake testdata/search_100.json with `make_answer 100 1`";
}

struct SizeCase {
  std::string_view name;
  std::size_t bytes;
  std::uint64_t seed;
};

// At 1 byte the sole hand-over is the final one. At 1 MiB + 1 the loop usually hands over one
// piece that already meets the target, leaving just "]}" for the last.
constexpr SizeCase kSizeCases[] = {
    {"smaller than one issue", 1, 5},
    {"just over one piece", kMiB + 1, 6},
    {"several pieces", 3 * kMiB, 7},
};

TEST(AnswerGenerator, StreamedAnswerIsTheWholeOne) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    const bench::Answer whole = bench::generateAnswerOfSize(c.bytes, c.seed);
    std::string streamed;
    const bench::AnswerSummary summary = bench::streamAnswerOfSize(
        c.bytes, c.seed, [&streamed](std::string_view piece) { streamed += piece; });
    EXPECT_TRUE(streamed == whole.text);
    EXPECT_TRUE(summary == whole.summary);
    EXPECT_GE(whole.summary.items, 1u);
    EXPECT_GE(whole.text.size(), c.bytes);
    EXPECT_LT(whole.text.size(), c.bytes + 128 * kKiB);
  }
}

struct DecodeCase {
  std::string_view name;
  std::size_t items;
  std::uint64_t seed;
  std::size_t chunk;
};

// Small and odd read sizes make strings, escapes and numbers break across reads, which must not
// change the decoded result.
constexpr DecodeCase kDecodeCases[] = {
    {"no issues", 0, 1, kWhole},
    {"the fixture's answer, whole", 100, 1, kWhole},
    {"the fixture's answer, 16 KiB reads", 100, 1, 16 * kKiB},
    {"another seed, 1-byte reads", 30, 9, 1},
    {"another seed, 4093-byte reads", 300, 11, 4093},
};

// The generator counts what it writes; a decode must store exactly that.
TEST(AnswerGenerator, DecodesToItsSummary) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    const bench::Answer answer = bench::generateAnswer(c.items, c.seed);
    base::MemoryStream body(answer.text, c.chunk);
    github::IssuesSearchResult result;
    const base::Result<void> decoded = github::decodeSearchResult(body, result);
    // Stops the test on failure, since a partial result would make the check below meaningless.
    // The message is evaluated only on failure, so error() is not called on a good result.
    ASSERT_TRUE(decoded) << decoded.error().message;
    const base::Result<void> checked = bench::checkDecoded(result, answer.summary);
    EXPECT_TRUE(checked) << checked.error().message;
    EXPECT_EQ(answer.summary.items, c.items);
  }
}

}  // namespace
