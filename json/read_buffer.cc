#include "json/read_buffer.h"

#include <algorithm>
#include <cstring>

namespace json {
namespace {

#if defined(ISSUE_REPORT_SMALL_READ_BUFFER)
// For the sanitizer and fuzzing builds: short inputs drop, move and grow the buffer too (its
// capacity is still whole pages).
constexpr std::size_t kMinRead = 16;
constexpr std::size_t kFirstCapacity = 64;
#else
// Each read is offered at least this much room.
constexpr std::size_t kMinRead = std::size_t{64} * 1024;
// The first capacity: room for several records of a typical text, small enough to stay in cache.
constexpr std::size_t kFirstCapacity = std::size_t{256} * 1024;
#endif

}  // namespace

std::span<char> ReadBuffer::room() {
  if (capacity_ - size_ < kMinRead) compact();
  // Where growing fails, what room there is still serves.
  if (capacity_ - size_ < kMinRead)
    grow(std::max({capacity_ * 2, size_ + kMinRead, kFirstCapacity}));
  if (capacity_ == size_) return {};
  return {data_ + size_, capacity_ - size_};
}

// Copying no more than was dropped keeps the cost of all moves within one copy of the stream.
void ReadBuffer::compact() {
  const std::size_t kept = size_ - dropped_;
  if (dropped_ == 0 || kept > dropped_) return;
  std::memmove(data_, data_ + dropped_, kept);
  origin_ += dropped_;
  size_ = kept;
  dropped_ = 0;
}

}  // namespace json
