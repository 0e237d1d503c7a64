// Checks a decoded search result against what the generator says it wrote.
#ifndef ISSUE_REPORT_BENCH_DECODE_CHECK_H_
#define ISSUE_REPORT_BENCH_DECODE_CHECK_H_

#include <string>

#include "base/error.h"
#include "bench/answer_generator.h"
#include "github/github.h"

namespace bench {

// Returns `summary` as one line of text, for messages.
std::string describe(const AnswerSummary& summary);

// Returns the summary of `result` in the terms of AnswerSummary. A null element of Items counts
// as no issue.
AnswerSummary summarize(const github::IssuesSearchResult& result);

// Returns an error naming both summaries when `result` does not match `want`.
base::Result<void> checkDecoded(const github::IssuesSearchResult& result,
                                const AnswerSummary& want);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_DECODE_CHECK_H_
