/*
 * Reduces a decoded result to counts and sums and compares them with the generator's own, so a
 * benchmark can check each decode without keeping a second copy of the issues.
 */
#include "bench/decode_check.h"

#include <string>

namespace bench {

std::string describe(const AnswerSummary& s) {
  return "items " + std::to_string(s.items) + ", total_count " + std::to_string(s.total_count) +
         ", number sum " + std::to_string(s.number_sum) + ", title bytes " +
         std::to_string(s.title_bytes) + ", body bytes " + std::to_string(s.body_bytes);
}

AnswerSummary summarize(const github::IssuesSearchResult& result) {
  AnswerSummary summary;
  summary.total_count = result.TotalCount;
  if (!result.Items) return summary;
  for (const auto& issue : *result.Items) {
    if (!issue) continue;
    ++summary.items;
    summary.number_sum += issue->Number;
    summary.title_bytes += issue->Title.size();
    summary.body_bytes += issue->Body.size();
  }
  return summary;
}

base::Result<void> checkDecoded(const github::IssuesSearchResult& result,
                                const AnswerSummary& want) {
  const AnswerSummary got = summarize(result);
  // A null Items and an empty list both summarize to zero items, so equal summaries alone would
  // not show that the list is missing.
  if (got == want && result.Items) return {};
  return base::Error{"decoded " + describe(got) + (result.Items ? "" : " (no items list)") +
                     "; generated " + describe(want)};
}

}  // namespace bench
