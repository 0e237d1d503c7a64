// The buffer that holds a whole answer while it is validated and then stored.
#ifndef ISSUE_REPORT_GITHUB_READ_BUFFER_H_
#define ISSUE_REPORT_GITHUB_READ_BUFFER_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace github {

// A growable byte buffer in pages of its own. It grows in place (by remapping, or on Windows
// within an address range set aside at the start), never by copying, and the
// part that has been stored can be handed back to the system while the rest is still in use, so
// an answer and the texts stored from it are not both held whole at the same time.
class ReadBuffer {
 public:
  ReadBuffer() = default;
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  ~ReadBuffer();

  // Returns room for more bytes after the ones held, or an empty span when memory ran out.
  std::span<char> room();
  // Counts the first n bytes of room() as held.
  void commit(std::size_t n) { size_ += n; }
  std::string_view bytes() const { return {data_, size_}; }

  // Hands back the pages that lie wholly before `done` (a position in bytes()): nothing before
  // it is read again. Their content is gone.
  void release(const char* done);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t released_ = 0;  // bytes at the start already handed back
  // Windows: the address range set aside to grow into; unused elsewhere.
  [[maybe_unused]] std::size_t reserved_ = 0;
};

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_READ_BUFFER_H_
