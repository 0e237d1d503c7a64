/*
 * Totals the extracted issues into the same summary that the generator produces, so one comparison
 * covers the counts, the issue numbers and the title and body lengths.
 */
#include "bench/plain_result.h"

#include <string>

#include "bench/decode_check.h"

namespace bench {

base::Result<void> checkPlain(const PlainResult& result, const AnswerSummary& want) {
  AnswerSummary got;
  got.total_count = result.total_count;
  got.items = result.items.size();
  for (const PlainIssue& issue : result.items) {
    got.number_sum += issue.number;
    got.title_bytes += issue.title.size();
    got.body_bytes += issue.body.size();
  }
  if (got == want) return {};
  return base::Error{"extracted " + describe(got) + "; generated " + describe(want)};
}

}  // namespace bench
