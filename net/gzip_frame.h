// The bytes of a gzip member around its deflate data: the header before it, with its optional
// fields, and the trailer after it, with the CRC-32 and the length of the bytes it inflates to.
// Each is read as its bytes arrive, in pieces of any size; a fault shows once the bytes of the
// field that holds it are all there, and not before.
#ifndef ISSUE_REPORT_NET_GZIP_FRAME_H_
#define ISSUE_REPORT_NET_GZIP_FRAME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace net {

enum class FrameStep : std::uint8_t {
  kNeedMore,  // every byte given was taken, and the part goes on
  kDone,      // the part is whole and sound; the bytes after it are left
  kCorrupt,   // a field holds what gzip does not allow
};

// A member's header: the magic number, the method (deflate), the flags (no reserved one set), and
// the fields the flags name: extra bytes, a file name, a comment, the header's own CRC.
class GzipHeader {
 public:
  // Takes the header's bytes from the front of `input`.
  FrameStep read(std::span<const char>& input);

 private:
  enum class Field : std::uint8_t { kFixed, kExtraLength, kExtra, kName, kComment, kCrc, kDone };

  FrameStep readFixed(std::span<const char>& input);
  FrameStep readExtraLength(std::span<const char>& input);
  FrameStep skipExtra(std::span<const char>& input);
  FrameStep skipText(std::span<const char>& input, Field next);
  FrameStep readCrc(std::span<const char>& input);
  // Returns the field after `field` that the flags ask for.
  Field after(Field field) const;
  // Takes the first `count` bytes of `input` as the header's, into its CRC.
  void take(std::span<const char>& input, std::size_t count);
  // Copies bytes of `input` into held_ until it has `count`; returns whether it has.
  bool hold(std::span<const char>& input, std::size_t count);

  Field field_ = Field::kFixed;
  std::array<unsigned char, 10> held_{};  // the fixed part, or the two bytes of a length or CRC
  std::size_t held_size_ = 0;
  std::size_t extra_left_ = 0;
  std::uint8_t flags_ = 0;
  std::uint32_t crc_ = 0;  // of the header bytes so far
};

// A member's trailer: the CRC-32 of the inflated bytes, then their number modulo 2^32.
class GzipTrailer {
 public:
  // Takes the trailer's bytes from the front of `input` and checks them against the CRC-32 and
  // the number of the bytes that the member inflated to.
  FrameStep read(std::span<const char>& input, std::uint32_t crc, std::uint32_t size);

 private:
  std::array<unsigned char, 8> held_{};
  std::size_t held_size_ = 0;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_GZIP_FRAME_H_
