#include "json/read_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace json {
namespace {

#if defined(ISSUE_REPORT_SMALL_READ_BUFFER)
// For the sanitizer and fuzzing builds: short inputs drop, move and grow the buffer too, and
// leave the heap for pages of their own.
constexpr std::size_t kMinRead = 16;
constexpr std::size_t kFirstCapacity = 64;
constexpr std::size_t kLargestOnHeap = 256;
#else
// Each read is offered at least this much room: a few network reads' worth.
constexpr std::size_t kMinRead = std::size_t{4} * 1024;
// The first capacity: what an answer of issues needs in flight, an issue's longest text and a
// read after it. Each page of it touched for the first time costs a fault, so no more.
constexpr std::size_t kFirstCapacity = std::size_t{32} * 1024;
// Up to this the buffer lives on the heap, below the size that the C library would map pages
// for. Beyond it, pages of its own grow without copying and go back to the system when freed.
constexpr std::size_t kLargestOnHeap = std::size_t{128} * 1024;
#endif

}  // namespace

std::span<char> ReadBuffer::room() {
  if (capacity_ - size_ < kMinRead) compact();
  // Where growing fails, what room there is still serves.
  if (capacity_ - size_ < kMinRead) {
    grow(std::max({capacity_ * 2, size_ + kMinRead, kFirstCapacity}));
  }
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

void ReadBuffer::grow(std::size_t wanted) {
  if (wanted <= kLargestOnHeap) {
    std::unique_ptr<char[]> heap(new (std::nothrow) char[wanted]);
    if (!heap) return;
    moveKeptTo(heap.get(), wanted);
    heap_ = std::move(heap);
  } else if (pages_.size() == 0) {  // leaving the heap
    if (!pages_.grow(wanted)) return;
    moveKeptTo(pages_.data(), pages_.size());
    heap_.reset();
  } else if (pages_.grow(wanted)) {
    data_ = pages_.data();
    capacity_ = pages_.size();
  }
}

void ReadBuffer::moveKeptTo(char* to, std::size_t capacity) {
  const std::size_t kept = size_ - dropped_;
  if (kept != 0) std::memcpy(to, data_ + dropped_, kept);
  data_ = to;
  capacity_ = capacity;
  origin_ += dropped_;
  size_ = kept;
  dropped_ = 0;
}

}  // namespace json
