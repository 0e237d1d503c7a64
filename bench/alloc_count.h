// Counts the heap allocations of a benchmark program: linking alloc_count.cc replaces the global
// operator new with one that counts its calls.
#ifndef ISSUE_REPORT_BENCH_ALLOC_COUNT_H_
#define ISSUE_REPORT_BENCH_ALLOC_COUNT_H_

#include <cstddef>

namespace bench {

// Returns the calls of operator new so far, in every thread.
std::size_t allocationCount();

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_ALLOC_COUNT_H_
