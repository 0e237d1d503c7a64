#include "net/gzip_body.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace net {
namespace {

constexpr int kGzipOnly = 16 + MAX_WBITS;  // zlib's way of asking for the gzip wrapper

class GzipBody final : public Body {
 public:
  explicit GzipBody(std::unique_ptr<Body> compressed) : compressed_(std::move(compressed)) {
    ready_ = ::inflateInit2(&stream_, kGzipOnly) == Z_OK;
  }
  GzipBody(const GzipBody&) = delete;
  GzipBody& operator=(const GzipBody&) = delete;
  ~GzipBody() override {
    if (ready_) ::inflateEnd(&stream_);
  }

  base::Result<std::size_t> read(std::span<char> into) override {
    if (!ready_) return failure("cannot set up gzip decoding");
    while (!ended_) {
      if (corrupt_) return failure("gzip data is corrupt");
      if (base::Result<void> filled = refill(); !filled) return filled.error();
      if (between_members_) {
        if (!beginNextMember()) return failure("cannot set up gzip decoding");
        continue;
      }
      base::Result<std::size_t> produced = inflateInto(into);
      if (!produced || *produced > 0) return produced;
    }
    return std::size_t{0};
  }

  void close() override { compressed_->close(); }

 private:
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

  // Gzip data is a series of members, each ending with its own checksum: after one, the body
  // ends where the input does, or the next member begins. Returns false when zlib cannot start
  // over.
  bool beginNextMember() {
    if (stream_.avail_in == 0) {
      ended_ = input_ended_;
      return true;
    }
    between_members_ = false;
    return ::inflateReset(&stream_) == Z_OK;
  }

  // Returns how many bytes were inflated into `into`: none when more input is needed.
  base::Result<std::size_t> inflateInto(std::span<char> into) {
    const std::size_t room = std::min<std::size_t>(into.size(), std::numeric_limits<uInt>::max());
    stream_.next_out = reinterpret_cast<Bytef*>(into.data());
    stream_.avail_out = static_cast<uInt>(room);
    const int code = ::inflate(&stream_, Z_NO_FLUSH);
    const std::size_t produced = room - stream_.avail_out;
    if (code == Z_STREAM_END) {
      between_members_ = true;
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      // What came out before the fault is handed over first: the reader may need no more.
      corrupt_ = true;
    } else if (produced == 0 && input_ended_ && stream_.avail_in == 0) {
      return failure("gzip data ends too soon");
    }
    return produced;
  }

  static base::Error failure(const char* cause) { return base::Error{cause}; }

  std::unique_ptr<Body> compressed_;
  z_stream stream_{};
  std::array<char, std::size_t{64} * 1024> input_{};
  bool ready_ = false;
  bool input_ended_ = false;
  bool between_members_ = false;
  bool ended_ = false;
  bool corrupt_ = false;
};

}  // namespace

std::unique_ptr<Body> makeGzipBody(std::unique_ptr<Body> compressed) {
  return std::make_unique<GzipBody>(std::move(compressed));
}

}  // namespace net
