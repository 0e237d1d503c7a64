#include <windows.h>

#include <algorithm>

#include "json/read_buffer.h"

namespace json {
namespace {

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

PageBlock::~PageBlock() {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
}

bool PageBlock::grow(std::size_t wanted) {
  for (std::size_t range = kLargestRange; data_ == nullptr && range >= kSmallestRange; range /= 2) {
    data_ = static_cast<char*>(::VirtualAlloc(nullptr, range, MEM_RESERVE, PAGE_NOACCESS));
    if (data_ != nullptr) reserved_ = range;
  }
  if (data_ == nullptr || size_ == reserved_) return false;
  const std::size_t page = pageSize();
  wanted = std::min((wanted + page - 1) / page * page, reserved_);
  if (wanted <= size_) return false;
  if (::VirtualAlloc(data_ + size_, wanted - size_, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    return false;
  }
  size_ = wanted;
  return true;
}

}  // namespace json
