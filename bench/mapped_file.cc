/*
 * Maps a whole file for reading and holds the mapping for the object's lifetime; on failure data_
 * stays null, and the destructor then has nothing to unmap.
 */
#include "bench/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bench {

MappedFile::MappedFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    error_ = std::string(path) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: 5000 bytes with 4096-byte pages give 8192.
  const std::size_t mapped = (size + page - 1) / page * page;
  // mmap rejects a zero length, so an empty file skips it. The mapping outlives the descriptor.
  void* data = size == 0 ? MAP_FAILED : ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) {
    error_ = std::string(path) + (size == 0 ? ": empty" : ": cannot map");
    return;
  }
  data_ = static_cast<char*>(data);
  size_ = size;
  mapped_ = mapped;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, mapped_);
}

}  // namespace bench
