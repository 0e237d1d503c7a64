// Generated answers of the issue search, of any size, in the shape the service sends: every
// member of a real answer, compact, with varied bodies, labels, milestones and date-times. The
// same item count (or size) and seed give the same bytes.
#ifndef ISSUE_REPORT_BENCH_ANSWER_GENERATOR_H_
#define ISSUE_REPORT_BENCH_ANSWER_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bench {

// What a correct decode of a generated answer holds, gathered while writing it.
struct AnswerSummary {
  std::size_t items = 0;         // elements of "items", none of them null
  std::int64_t total_count = 0;  // the "total_count" member
  std::int64_t number_sum = 0;   // the sum of every issue's "number"
  std::size_t title_bytes = 0;   // the sum of the unescaped titles' sizes in bytes
  std::size_t body_bytes = 0;    // the same for the bodies; a null body counts 0
  friend bool operator==(const AnswerSummary&, const AnswerSummary&) = default;
};

struct Answer {
  std::string text;
  AnswerSummary summary;
};

// Receives consecutive pieces of an answer; their concatenation is the whole answer.
using AnswerSink = std::function<void(std::string_view piece)>;

// Returns an answer of exactly `items` issues.
Answer generateAnswer(std::size_t items, std::uint64_t seed);

// Returns an answer of about `approx_bytes` bytes: issues are added until the text reaches that
// size, so it exceeds it by less than one issue (under 128 KiB). At least one issue.
Answer generateAnswerOfSize(std::size_t approx_bytes, std::uint64_t seed);

// Hands the answer that generateAnswerOfSize(approx_bytes, seed) returns to `sink` in pieces of
// about 1 MiB, so that a large answer never has to be held in memory whole.
AnswerSummary streamAnswerOfSize(std::size_t approx_bytes, std::uint64_t seed,
                                 const AnswerSink& sink);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_ANSWER_GENERATOR_H_
