/*
 * Compresses text with zlib itself and reads it back through makeGzipBody. Chunks hands over at
 * most seven bytes a read and inflateAll asks for five, so the decoder has to carry its state
 * across calls on both sides. The table covers several members in a row, damaged or shortened
 * data, and a failure of the source.
 */
#include "net/gzip_body.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace net {
namespace {

// Returns `text` as one gzip member.
std::string gzipMember(std::string_view text) {
  z_stream stream{};
  EXPECT_EQ(
      ::deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  // deflateBound leaves room for the whole output, so the single Z_FINISH call below can reach
  // Z_STREAM_END.
  std::string out(::deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
  // The cast is for zlib's pointer type; deflate only reads its input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(::deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  ::deflateEnd(&stream);
  return out;
}

// Hands out `bytes` a few at a time, then ends, or fails with `cause` when one is given.
class Chunks final : public Body {
 public:
  Chunks(std::string bytes, std::string cause)
      : bytes_(std::move(bytes)), cause_(std::move(cause)) {}
  base::Result<std::size_t> read(std::span<char> into) override {
    if (bytes_.empty() && !cause_.empty()) return base::Error{cause_};
    const std::size_t n = std::min({into.size(), bytes_.size(), std::size_t{7}});
    std::memcpy(into.data(), bytes_.data(), n);
    bytes_.erase(0, n);
    return n;
  }
  void close() override {}

 private:
  std::string bytes_, cause_;
};

std::string inflateAll(std::string compressed, std::string cause = {}) {
  const std::unique_ptr<Body> body =
      makeGzipBody(std::make_unique<Chunks>(std::move(compressed), std::move(cause)));
  std::string text;
  char buffer[5];
  for (;;) {
    base::Result<std::size_t> got = body->read(buffer);
    // Keeps the text decoded so far, so a row also shows what was handed over before the failure.
    if (!got) return text + "|error: " + got.error().message;
    if (*got == 0) return text;
    text.append(buffer, *got);
  }
}

TEST(GzipBody, Table) {
  const std::string one = gzipMember("{\"total_count\":");
  const std::string two = gzipMember("0}");
  struct Case {
    std::string_view name;
    std::string compressed, cause, want;
  };
  // The cut row loses three bytes of the eight-byte gzip trailer, so "0}" still comes out before
  // the error. In the last row the member is whole, but the source fails where it would otherwise
  // end, and that error must surface.
  const Case cases[] = {
      {"one member", one, "", "{\"total_count\":"},
      {"two members, read whole", one + two, "", "{\"total_count\":0}"},
      {"an empty member between", one + gzipMember("") + two, "", "{\"total_count\":0}"},
      {"cut inside the second member", one + two.substr(0, two.size() - 3), "",
       "{\"total_count\":0}|error: gzip data ends too soon"},
      {"a second member that is not gzip", one + "junk", "",
       "{\"total_count\":|error: gzip data is corrupt"},
      {"the stream's own failure passes unchanged", one, "connection reset",
       "{\"total_count\":|error: connection reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inflateAll(c.compressed, c.cause), c.want);
  }
}

}  // namespace
}  // namespace net
