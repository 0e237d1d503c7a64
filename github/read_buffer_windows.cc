#include <windows.h>

#include <algorithm>

#include "github/read_buffer.h"

namespace github {
namespace {

constexpr std::size_t kMinRead = std::size_t{64} * 1024;
// Giving back pages costs a system call; it is done in steps of this many bytes.
constexpr std::size_t kReleaseStep = std::size_t{4} * 1024 * 1024;
// Address space costs nothing until pages are committed in it; a smaller range is taken where
// the system refuses a large one.
constexpr std::size_t kLargestRange = std::size_t{64} * 1024 * 1024 * 1024;
constexpr std::size_t kSmallestRange = std::size_t{256} * 1024 * 1024;

std::size_t pageSize() {
  static const std::size_t kSize = [] {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return std::size_t{info.dwPageSize};
  }();
  return kSize;
}

}  // namespace

ReadBuffer::~ReadBuffer() {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
}

std::span<char> ReadBuffer::room() {
  for (std::size_t range = kLargestRange; data_ == nullptr && range >= kSmallestRange; range /= 2) {
    data_ = static_cast<char*>(::VirtualAlloc(nullptr, range, MEM_RESERVE, PAGE_NOACCESS));
    if (data_ != nullptr) reserved_ = range;
  }
  if (data_ == nullptr) return {};
  if (capacity_ - size_ < kMinRead && capacity_ < reserved_) {
    const std::size_t page = pageSize();
    std::size_t wanted = std::max(capacity_ * 2, size_ + kMinRead);
    wanted = std::min((wanted + page - 1) / page * page, reserved_);
    if (::VirtualAlloc(data_ + capacity_, wanted - capacity_, MEM_COMMIT, PAGE_READWRITE) ==
        nullptr) {
      return {};
    }
    capacity_ = wanted;
  }
  return {data_ + size_, capacity_ - size_};
}

void ReadBuffer::release(const char* done) {
  const auto offset = static_cast<std::size_t>(done - data_);
  const std::size_t end = offset / pageSize() * pageSize();
  if (end < released_ + kReleaseStep) return;
  // Failure only means the pages stay; nothing depends on their going.
  ::VirtualFree(data_ + released_, end - released_, MEM_DECOMMIT);
  released_ = end;
}

}  // namespace github
