// The objects that many issues of a generated answer share, each written once per answer:
// users, and for every repository its labels and milestones, as JSON text.
#ifndef ISSUE_REPORT_BENCH_ANSWER_POOLS_H_
#define ISSUE_REPORT_BENCH_ANSWER_POOLS_H_

#include <string>
#include <vector>

#include "bench/answer_json.h"

namespace bench {

struct Repository {
  std::string name;                     // "owner/repo"
  std::vector<std::string> labels;      // label objects
  std::vector<std::string> milestones;  // milestone objects
};

struct Pools {
  std::vector<std::string> users;  // user objects
  std::vector<Repository> repositories;
};

// Returns the shared objects, with ids drawn from `rng`.
Pools makePools(Rng& rng);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_ANSWER_POOLS_H_
