#include "net/gzip_body.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "net/crc32.h"
#include "net/gzip_frame.h"

namespace net {
namespace {

// zlib inflates the deflate data alone; the gzip frame around it, and its CRC-32 (crc32.h, by
// carry-less multiplication where the processor can), are ours.
constexpr int kRawDeflate = -MAX_WBITS;

constexpr const char* kCannotSetUp = "cannot set up gzip decoding";
constexpr const char* kCorrupt = "gzip data is corrupt";
constexpr const char* kEndsTooSoon = "gzip data ends too soon";

class GzipBody final : public Body {
 public:
  explicit GzipBody(std::unique_ptr<Body> compressed) : compressed_(std::move(compressed)) {
    ready_ = ::inflateInit2(&stream_, kRawDeflate) == Z_OK;
  }
  GzipBody(const GzipBody&) = delete;
  GzipBody& operator=(const GzipBody&) = delete;
  ~GzipBody() override {
    if (ready_) ::inflateEnd(&stream_);
  }

  base::Result<std::size_t> read(std::span<char> into) override {
    if (!ready_) return failure(kCannotSetUp);
    while (!ended_) {
      if (corrupt_) return failure(kCorrupt);
      if (base::Result<void> filled = refill(); !filled) return filled.error();
      if (part_ != Part::kData) {
        if (base::Result<void> framed = readFrame(); !framed) return framed.error();
        continue;
      }
      base::Result<std::size_t> produced = inflateInto(into);
      if (!produced || *produced > 0) return produced;
    }
    return std::size_t{0};
  }

  void close() override { compressed_->close(); }

 private:
  // Where in the gzip data the next input byte lies.
  enum class Part : std::uint8_t { kHeader, kData, kTrailer, kBetweenMembers };

  // Reads more compressed bytes once those read before are used up.
  base::Result<void> refill() {
    if (stream_.avail_in != 0 || input_ended_) return {};
    base::Result<std::size_t> got = compressed_->read(input_);
    if (!got) return got.error();
    input_ended_ = *got == 0;
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(*got);
    return {};
  }

  // Reads the input that lies outside the deflate data: a member's header or trailer, or the
  // point between members, where the body ends with the input or the next member begins.
  base::Result<void> readFrame() {
    if (part_ == Part::kBetweenMembers) {
      if (stream_.avail_in == 0) {
        ended_ = input_ended_;
        return {};
      }
      return beginNextMember();
    }
    std::span<const char> input(reinterpret_cast<const char*>(stream_.next_in), stream_.avail_in);
    const FrameStep step = part_ == Part::kHeader ? header_.read(input)
                                                  : trailer_.read(input, member_crc_, member_size_);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    if (step == FrameStep::kCorrupt) corrupt_ = true;
    if (step == FrameStep::kDone) {
      part_ = part_ == Part::kHeader ? Part::kData : Part::kBetweenMembers;
    }
    if (step == FrameStep::kNeedMore && input_ended_) return failure(kEndsTooSoon);
    return {};
  }

  base::Result<void> beginNextMember() {
    if (::inflateReset(&stream_) != Z_OK) return failure(kCannotSetUp);
    part_ = Part::kHeader;
    header_ = GzipHeader();
    trailer_ = GzipTrailer();
    member_crc_ = 0;
    member_size_ = 0;
    return {};
  }

  // Returns how many bytes were inflated into `into`: none when more input is needed.
  base::Result<std::size_t> inflateInto(std::span<char> into) {
    const std::size_t room = std::min<std::size_t>(into.size(), std::numeric_limits<uInt>::max());
    stream_.next_out = reinterpret_cast<Bytef*>(into.data());
    stream_.avail_out = static_cast<uInt>(room);
    const int code = ::inflate(&stream_, Z_NO_FLUSH);
    const std::size_t produced = room - stream_.avail_out;
    member_crc_ = crc32(member_crc_, into.first(produced));
    member_size_ += static_cast<std::uint32_t>(produced);  // the trailer holds it modulo 2^32
    if (code == Z_STREAM_END) {
      part_ = Part::kTrailer;
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      // What came out before the fault is handed over first: the reader may need no more.
      corrupt_ = true;
    } else if (produced == 0 && input_ended_ && stream_.avail_in == 0) {
      return failure(kEndsTooSoon);
    }
    return produced;
  }

  static base::Error failure(const char* cause) { return base::Error{cause}; }

  std::unique_ptr<Body> compressed_;
  z_stream stream_{};
  std::array<char, std::size_t{64} * 1024> input_{};
  GzipHeader header_;
  GzipTrailer trailer_;
  std::uint32_t member_crc_ = 0;
  std::uint32_t member_size_ = 0;
  Part part_ = Part::kHeader;
  bool ready_ = false;
  bool input_ended_ = false;
  bool ended_ = false;
  bool corrupt_ = false;
};

}  // namespace

std::unique_ptr<Body> makeGzipBody(std::unique_ptr<Body> compressed) {
  return std::make_unique<GzipBody>(std::move(compressed));
}

}  // namespace net
