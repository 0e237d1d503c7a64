// A ByteStream over bytes held in memory: for tests, fuzzing and benchmarks.
#ifndef ISSUE_REPORT_BASE_MEMORY_STREAM_H_
#define ISSUE_REPORT_BASE_MEMORY_STREAM_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/byte_stream.h"

namespace base {

// Yields `bytes` in reads of at most `chunk` bytes. After failAt(offset, failure), the bytes up to
// `offset` are handed out and every read after them returns `failure`. Counts the bytes handed out.
class MemoryStream final : public ByteStream {
 public:
  explicit MemoryStream(std::string_view bytes,
                        std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : bytes_(bytes), chunk_(std::max<std::size_t>(chunk, 1)) {}

  MemoryStream& failAt(std::size_t offset, Error failure) {
    fail_at_ = offset;
    failure_ = std::move(failure);
    return *this;
  }

  Result<std::size_t> read(std::span<char> into) override {
    std::size_t n = std::min({into.size(), chunk_, bytes_.size() - offset_});
    if (failure_) {
      if (offset_ >= fail_at_) return *failure_;
      n = std::min(n, fail_at_ - offset_);
    }
    if (n > 0) std::memcpy(into.data(), bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

  std::size_t consumed() const { return offset_; }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
  std::size_t fail_at_ = 0;
  std::optional<Error> failure_;
};

}  // namespace base

#endif  // ISSUE_REPORT_BASE_MEMORY_STREAM_H_
