#include <sys/mman.h>
#include <unistd.h>

#include "json/read_buffer.h"

namespace json {
namespace {

std::size_t pageSize() {
  static const auto kSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return kSize;
}

// A buffer grown large for a large part of a stream is written into fresh pages as fast as the
// stream arrives; in huge pages that costs one fault per 2 MiB instead of one per 4 KiB. Only a
// hint: without them the buffer works the same.
constexpr std::size_t kHugePagesFrom = std::size_t{4} * 1024 * 1024;

void askForHugePages(char* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  if (size < kHugePagesFrom) return;
  [[maybe_unused]] const int ignored = ::madvise(data, size, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace

PageBlock::~PageBlock() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

bool PageBlock::grow(std::size_t wanted) {
  const std::size_t page = pageSize();
  wanted = (wanted + page - 1) / page * page;
  void* grown = data_ == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, size_, wanted, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return false;
  data_ = static_cast<char*>(grown);
  size_ = wanted;
  askForHugePages(data_, size_);
  return true;
}

}  // namespace json
