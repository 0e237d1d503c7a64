// A file mapped read-only into memory, for the benchmarks that decode straight from a file.
#ifndef ISSUE_REPORT_BENCH_MAPPED_FILE_H_
#define ISSUE_REPORT_BENCH_MAPPED_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

class MappedFile {
 public:
  explicit MappedFile(const char* path);
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // The file's bytes; empty where it could not be mapped (error() says why).
  std::string_view text() const { return {data_, size_}; }
  // How many bytes from text().data() on may be read: the whole pages mapped, which is more
  // than the file's size unless it ends at a page boundary.
  std::size_t readable() const { return mapped_; }
  const std::string& error() const { return error_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
  std::string error_;
};

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_MAPPED_FILE_H_
