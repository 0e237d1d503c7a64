// The buffer that holds a JSON text while it is validated and read.
#ifndef ISSUE_REPORT_JSON_READ_BUFFER_H_
#define ISSUE_REPORT_JSON_READ_BUFFER_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace json {

// Pages of their own for a large buffer: a mapping that grows in place (by remapping, or on
// Windows within an address range set aside at the start), never by copying, and goes back to
// the system whole when it is freed.
class PageBlock {
 public:
  PageBlock() = default;
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;
  ~PageBlock();

  // Makes the block at least `wanted` bytes (whole pages); returns false, leaving it as it was,
  // when the system refuses. Its bytes stay, though they may move.
  bool grow(std::size_t wanted);
  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  // Windows: the address range set aside to grow into; unused elsewhere.
  [[maybe_unused]] std::size_t reserved_ = 0;
};

// A byte buffer that holds a stream from some offset on. Bytes that are not needed any more are
// dropped and the rest moved to the front when room runs out, so while a value is read as it
// arrives the buffer stays about the size of the largest part in use. It starts small, on the
// heap, where the memory of earlier work serves again; only a part in use too large for that
// takes pages of its own.
class ReadBuffer {
 public:
  ReadBuffer() = default;
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  // Returns room for more bytes after the ones held, or an empty span when memory ran out.
  std::span<char> room();
  // Counts the first n bytes of room() as held.
  void commit(std::size_t n) { size_ += n; }
  // The bytes held, and the offset in the stream of the first of them.
  std::string_view bytes() const { return {data_, size_}; }
  std::size_t origin() const { return origin_; }
  // How many bytes the buffer has room for in all.
  std::size_t capacity() const { return capacity_; }

  // The bytes before `keep` (a position in bytes()) are not needed any more.
  void drop(const char* keep) { dropped_ = static_cast<std::size_t>(keep - data_); }

 private:
  // Moves the bytes still needed to the front, where that copies no more than it frees.
  void compact();
  // Makes the capacity at least `wanted` bytes, or as much as memory allows.
  void grow(std::size_t wanted);
  // Moves the bytes still needed to the front of `to`, which holds `capacity` bytes.
  void moveKeptTo(char* to, std::size_t capacity);

  char* data_ = nullptr;  // heap_ or pages_
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t origin_ = 0;
  std::size_t dropped_ = 0;  // bytes at the front no longer needed
  std::unique_ptr<char[]> heap_;
  PageBlock pages_;
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_READ_BUFFER_H_
