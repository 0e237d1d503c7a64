// The fields of the search answer that the report uses, in plain structs: what the comparison
// decoders (simdjson, RapidJSON) extract, so that their work matches decodeSearchResult's.
#ifndef ISSUE_REPORT_BENCH_PLAIN_RESULT_H_
#define ISSUE_REPORT_BENCH_PLAIN_RESULT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "bench/answer_generator.h"

namespace bench {

struct PlainUser {
  std::string login;
  std::string html_url;
};

// One issue; every text unescaped. created_at stays text (our decoder reads it into a DateTime).
struct PlainIssue {
  std::int64_t number = 0;
  std::string html_url;
  std::string title;
  std::string state;
  PlainUser user;
  std::string created_at;
  std::string body;  // empty for a null body
};

struct PlainResult {
  std::int64_t total_count = 0;
  std::vector<PlainIssue> items;
};

// Returns an error naming both summaries when `result` does not match `want`.
base::Result<void> checkPlain(const PlainResult& result, const AnswerSummary& want);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_PLAIN_RESULT_H_
