#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "github/read_buffer.h"

namespace github {
namespace {

constexpr std::size_t kMinRead = std::size_t{64} * 1024;
// Handing back pages costs a system call; it is done in steps of this many bytes.
constexpr std::size_t kReleaseStep = std::size_t{4} * 1024 * 1024;

std::size_t pageSize() {
  static const auto kSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return kSize;
}

// A large answer is written into fresh pages as fast as it arrives; in huge pages that costs one
// fault per 2 MiB instead of one per 4 KiB. Only a hint: without them the buffer works the same.
constexpr std::size_t kHugePagesFrom = std::size_t{4} * 1024 * 1024;

void askForHugePages(char* data, std::size_t capacity) {
#if defined(MADV_HUGEPAGE)
  if (capacity < kHugePagesFrom) return;
  [[maybe_unused]] const int ignored = ::madvise(data, capacity, MADV_HUGEPAGE);
#else
  (void)data;
  (void)capacity;
#endif
}

}  // namespace

ReadBuffer::~ReadBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

std::span<char> ReadBuffer::room() {
  if (capacity_ - size_ < kMinRead) {
    const std::size_t page = pageSize();
    std::size_t wanted = std::max(capacity_ * 2, size_ + kMinRead);
    wanted = (wanted + page - 1) / page * page;
    void* grown = data_ == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return {};
    data_ = static_cast<char*>(grown);
    capacity_ = wanted;
    askForHugePages(data_, capacity_);
  }
  return {data_ + size_, capacity_ - size_};
}

void ReadBuffer::release(const char* done) {
  const auto offset = static_cast<std::size_t>(done - data_);
  const std::size_t end = offset / pageSize() * pageSize();
  if (end < released_ + kReleaseStep) return;
  // Failure only means the pages stay; nothing depends on their going.
  [[maybe_unused]] const int ignored = ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

}  // namespace github
