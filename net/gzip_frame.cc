/*
 * Parses the framing of one gzip member incrementally, so a caller may pass input cut at any byte.
 * GzipHeader is a state machine: field_ names the field being read, each step moves it on when its
 * field is complete, and the loop in read() carries on with whatever input is left. Bytes that
 * must be judged together gather in held_ across calls, while skipped fields are only counted or
 * scanned. Both classes advance the caller's span past what they took, so after kDone it starts at
 * the first byte that follows. Neither class resets itself, so each member needs fresh objects.
 */
#include "net/gzip_frame.h"

#include <algorithm>
#include <cstring>

#include "net/crc32.h"

namespace net {
namespace {

constexpr unsigned char kMagic[] = {0x1F, 0x8B};
constexpr unsigned char kDeflate = 8;
constexpr std::uint8_t kExtraFlag = 0x04, kNameFlag = 0x08, kCommentFlag = 0x10, kCrcFlag = 0x02;
constexpr std::uint8_t kReservedFlags = 0xE0;
constexpr std::size_t kFixedSize = 10;  // magic, method, flags, time, extra flags, system

// Works from the last byte down, so the first ends up lowest: 0x34 0x12 gives 0x12, then 0x1234.
std::uint32_t littleEndian(const unsigned char* bytes, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

FrameStep GzipHeader::read(std::span<const char>& input) {
  for (;;) {
    // A finished header still answers kDone on empty input; an unfinished one stops here, so the
    // steps below always have at least one byte.
    if (field_ != Field::kDone && input.empty()) return FrameStep::kNeedMore;
    FrameStep step = FrameStep::kDone;
    switch (field_) {
    case Field::kFixed: step = readFixed(input); break;
    case Field::kExtraLength: step = readExtraLength(input); break;
    case Field::kExtra: step = skipExtra(input); break;
    case Field::kName: step = skipText(input, after(Field::kName)); break;
    case Field::kComment: step = skipText(input, after(Field::kComment)); break;
    case Field::kCrc: step = readCrc(input); break;
    case Field::kDone: return FrameStep::kDone;
    }
    if (step != FrameStep::kDone) return step;
  }
}

FrameStep GzipHeader::readFixed(std::span<const char>& input) {
  const bool whole = hold(input, kFixedSize);
  // The magic number is judged once both its bytes are there, the method and flags once theirs.
  if (held_size_ >= 2 && std::memcmp(held_.data(), kMagic, 2) != 0) return FrameStep::kCorrupt;
  if (held_size_ >= 4 && (held_[2] != kDeflate || (held_[3] & kReservedFlags) != 0)) {
    return FrameStep::kCorrupt;
  }
  if (!whole) return FrameStep::kNeedMore;
  flags_ = held_[3];
  // after() reads flags_, so the flags must be stored first.
  field_ = after(Field::kFixed);
  // The next field that uses hold() fills held_ from its start again.
  held_size_ = 0;
  return FrameStep::kDone;
}

FrameStep GzipHeader::readExtraLength(std::span<const char>& input) {
  if (!hold(input, 2)) return FrameStep::kNeedMore;
  extra_left_ = littleEndian(held_.data(), 2);
  held_size_ = 0;
  field_ = Field::kExtra;
  return FrameStep::kDone;
}

FrameStep GzipHeader::skipExtra(std::span<const char>& input) {
  const std::size_t n = std::min(extra_left_, input.size());
  take(input, n);
  extra_left_ -= n;
  // An extra length of zero takes nothing and passes straight on to the next field.
  if (extra_left_ != 0) return FrameStep::kNeedMore;
  field_ = after(Field::kExtra);
  return FrameStep::kDone;
}

// A file name or a comment: bytes up to and with a zero byte.
FrameStep GzipHeader::skipText(std::span<const char>& input, Field next) {
  const void* zero = std::memchr(input.data(), 0, input.size());
  if (zero == nullptr) {
    take(input, input.size());
    return FrameStep::kNeedMore;
  }
  // The extra one takes the zero byte too, which the header's CRC also covers.
  take(input, static_cast<std::size_t>(static_cast<const char*>(zero) - input.data()) + 1);
  field_ = next;
  return FrameStep::kDone;
}

FrameStep GzipHeader::readCrc(std::span<const char>& input) {
  if (!hold(input, 2)) return FrameStep::kNeedMore;
  // The field stores only the low 16 bits of the CRC-32.
  if (littleEndian(held_.data(), 2) != (crc_ & 0xFFFFU)) return FrameStep::kCorrupt;
  field_ = Field::kDone;
  return FrameStep::kDone;
}

GzipHeader::Field GzipHeader::after(Field field) const {
  // The optional fields come in this order, each where its flag is set.
  constexpr struct {
    Field field;
    std::uint8_t flag;
  } kOptional[] = {{Field::kExtraLength, kExtraFlag},
                   {Field::kName, kNameFlag},
                   {Field::kComment, kCommentFlag},
                   {Field::kCrc, kCrcFlag}};
  for (const auto& optional : kOptional) {
    // Relies on Field being declared in stream order. With flags 0x12, kFixed leads to kComment,
    // kComment to kCrc, and kCrc to kDone.
    if (optional.field > field && (flags_ & optional.flag) != 0) return optional.field;
  }
  return Field::kDone;
}

void GzipHeader::take(std::span<const char>& input, std::size_t count) {
  // The header's CRC covers the bytes before it.
  if (field_ != Field::kCrc) crc_ = crc32(crc_, input.first(count));
  input = input.subspan(count);
}

bool GzipHeader::hold(std::span<const char>& input, std::size_t count) {
  // held_size_ must not exceed count, or the unsigned subtraction would wrap; resetting it after
  // each held field ensures that.
  const std::size_t n = std::min(count - held_size_, input.size());
  std::memcpy(held_.data() + held_size_, input.data(), n);
  held_size_ += n;
  take(input, n);
  return held_size_ == count;
}

FrameStep GzipTrailer::read(std::span<const char>& input, std::uint32_t crc, std::uint32_t size) {
  if (input.empty()) return FrameStep::kNeedMore;
  const std::size_t n = std::min(held_.size() - held_size_, input.size());
  std::memcpy(held_.data() + held_size_, input.data(), n);
  held_size_ += n;
  input = input.subspan(n);
  // The CRC is judged as soon as its four bytes are there, before the length arrives.
  if (held_size_ >= 4 && littleEndian(held_.data(), 4) != crc) return FrameStep::kCorrupt;
  // The length can be compared only once all eight bytes are held.
  if (held_size_ < held_.size()) return FrameStep::kNeedMore;
  return littleEndian(held_.data() + 4, 4) == size ? FrameStep::kDone : FrameStep::kCorrupt;
}

}  // namespace net
