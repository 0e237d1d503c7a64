// An OutputStream that keeps its writes in memory: for tests, fuzzing and benchmarks.
#ifndef ISSUE_REPORT_BASE_MEMORY_OUTPUT_H_
#define ISSUE_REPORT_BASE_MEMORY_OUTPUT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/output_stream.h"

namespace base {

// Keeps every successful write as a piece of its own, so that tests can check where one write
// ends and the next begins. After failAt(k, failure), the k-th write (counting from 1) and every
// write after it return `failure` and keep nothing.
class MemoryOutput final : public OutputStream {
 public:
  MemoryOutput& failAt(std::size_t k, Error failure) {
    fail_at_ = k;
    failure_ = std::move(failure);
    return *this;
  }

  Result<void> write(std::string_view bytes) override {
    ++attempts_;
    if (failure_ && attempts_ >= fail_at_) return *failure_;
    writes_.emplace_back(bytes);
    return {};
  }

  // Returns the bytes of each successful write, in order.
  const std::vector<std::string>& writes() const { return writes_; }

  // Returns the bytes of all successful writes, joined.
  std::string text() const {
    std::string joined;
    for (const std::string& piece : writes_) joined += piece;
    return joined;
  }

  // Returns how many writes were attempted, failed ones included.
  std::size_t attempts() const { return attempts_; }

 private:
  std::vector<std::string> writes_;
  std::size_t attempts_ = 0;
  std::size_t fail_at_ = 0;
  std::optional<Error> failure_;
};

}  // namespace base

#endif  // ISSUE_REPORT_BASE_MEMORY_OUTPUT_H_
