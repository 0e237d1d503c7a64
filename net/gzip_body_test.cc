#include "net/gzip_body.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "net/crc32.h"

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

// Returns `text` as one gzip member with the optional header fields of `flags` (extra bytes, a
// file name, a comment, the header's CRC), written here around zlib's raw deflate.
std::string memberWithFields(std::string_view text, char flags) {
  std::string header = {'\x1F', '\x8B', '\x08', flags, '\0', '\0', '\0', '\0', '\0', '\x03'};
  if ((flags & 0x04) != 0) header += std::string("\x03\0xyz", 5);
  if ((flags & 0x08) != 0) header += std::string("answer.json\0", 12);
  if ((flags & 0x10) != 0) header += std::string("a comment\0", 10);
  if ((flags & 0x02) != 0) {
    const auto crc = static_cast<std::uint32_t>(::crc32(
        0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size())));
    header += {static_cast<char>(crc & 0xFF), static_cast<char>((crc >> 8) & 0xFF)};
  }
  // A gzip member of zlib's own holds the same deflate data and trailer after its 10 bytes.
  return header + gzipMember(text).substr(10);
}

// Returns `member` with the byte at `at` (from the end where negative) XORed with `bits`.
std::string changed(std::string member, std::ptrdiff_t at, char bits) {
  const auto index =
      static_cast<std::size_t>(at < 0 ? static_cast<std::ptrdiff_t>(member.size()) + at : at);
  member[index] = static_cast<char>(member[index] ^ bits);
  return member;
}

// Hands out `bytes` `piece` at a time, then ends, or fails with `cause` when one is given.
class Chunks final : public Body {
 public:
  Chunks(std::string bytes, std::string cause, std::size_t piece)
      : bytes_(std::move(bytes)), cause_(std::move(cause)), piece_(piece) {}
  base::Result<std::size_t> read(std::span<char> into) override {
    if (bytes_.empty() && !cause_.empty()) return base::Error{cause_};
    const std::size_t n = std::min({into.size(), bytes_.size(), piece_});
    std::memcpy(into.data(), bytes_.data(), n);
    bytes_.erase(0, n);
    return n;
  }
  void close() override {}

 private:
  std::string bytes_, cause_;
  std::size_t piece_;
};

// Returns what the body inflates `compressed` to, read `read_size` bytes at a time, and
// "|error: " and the message where it fails.
std::string inflateAll(std::string compressed, std::string cause = {}, std::size_t piece = 7,
                       std::size_t read_size = 5) {
  const std::unique_ptr<Body> body =
      makeGzipBody(std::make_unique<Chunks>(std::move(compressed), std::move(cause), piece));
  std::string text;
  std::string buffer(read_size, '\0');
  for (;;) {
    base::Result<std::size_t> got = body->read(buffer);
    if (!got) return text + "|error: " + got.error().message;
    if (*got == 0) return text;
    text.append(buffer.data(), *got);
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

// The header's optional fields, and the checks of header and trailer, with the bytes arriving
// one at a time and seven at a time, so that every field is also cut between two reads.
TEST(GzipBody, HeaderFieldsAndChecks) {
  const std::string text = "{\"total_count\":0}";
  const std::string every_field = memberWithFields(text, 0x1E);
  struct Case {
    std::string_view name;
    std::string compressed, want;
  };
  const Case cases[] = {
      {"every optional field", every_field, text},
      {"each field alone, then two members",
       memberWithFields(text, 0x04) + memberWithFields(text, 0x08) + memberWithFields(text, 0x10) +
           memberWithFields(text, 0x02),
       text + text + text + text},
      {"the text flag, which changes nothing", memberWithFields(text, 0x01), text},
      {"a wrong header CRC", changed(every_field, 38, 0x01), "|error: gzip data is corrupt"},
      {"a reserved flag", changed(memberWithFields(text, 0), 3, 0x20),
       "|error: gzip data is corrupt"},
      {"a method other than deflate", changed(memberWithFields(text, 0), 2, 0x01),
       "|error: gzip data is corrupt"},
      {"a wrong magic number", changed(memberWithFields(text, 0), 1, 0x01),
       "|error: gzip data is corrupt"},
      {"a wrong data CRC", changed(every_field, -8, 0x01), text + "|error: gzip data is corrupt"},
      {"a wrong length", changed(every_field, -1, 0x01), text + "|error: gzip data is corrupt"},
      {"a wrong data CRC, the length cut off",
       changed(every_field, -8, 0x01).substr(0, every_field.size() - 4),
       text + "|error: gzip data is corrupt"},
      {"cut inside the file name", every_field.substr(0, 20), "|error: gzip data ends too soon"},
      {"cut inside the header CRC", every_field.substr(0, 38), "|error: gzip data ends too soon"},
      {"cut inside the length", every_field.substr(0, every_field.size() - 2),
       text + "|error: gzip data ends too soon"},
      {"one byte of a second member", every_field + "\x1F",
       text + "|error: gzip data ends too soon"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
      EXPECT_EQ(inflateAll(c.compressed, "", piece), c.want);
    }
  }
}

// The data's CRC-32 checked at every level this processor runs, over a text long enough for the
// widest stride of each, read in pieces long enough for it.
TEST(GzipBody, ChecksTheDataAtEveryCrcLevel) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "{\"number\":" + std::to_string(i) + "},";
  const std::string member = gzipMember(text);
  for (const Crc32Level level : runnableCrc32Levels()) {
    const ScopedCrc32Level scoped(level);
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(crc32LevelName(level)) + ", in pieces of " + std::to_string(piece));
      EXPECT_EQ(inflateAll(member, "", piece, 4096), text);
      EXPECT_EQ(inflateAll(changed(member, -8, 0x01), "", piece, 4096),
                text + "|error: gzip data is corrupt");
    }
  }
}

}  // namespace
}  // namespace net
