// Reads arbitrary bytes as a gzip body and checks, beyond the absence of crashes:
// - the bytes it inflates to and its outcome (the end, or the failure's message) are those of
//   zlib's own gzip mode over the same bytes, member after member, whatever the sizes in which the
//   compressed bytes arrive and the inflated ones are read, at every CRC-32 level the machine has;
// - the CRC-32 of the input at every level, carried across split points, is zlib's.
// The first four bytes choose: how the rest is used (bit 0 of the first: as gzip bytes, or as
// texts made into members whose header fields the other bits choose, then perhaps changed), the
// size of the compressed pieces, the size of the reads, the CRC-32 level.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "net/body.h"
#include "net/crc32.h"
#include "net/gzip_body.h"

namespace {

// An inflated size past which neither side is read further: a small input may inflate a
// thousandfold, and the bytes beyond this show nothing new.
constexpr std::size_t kInflatedCap = std::size_t{1} << 20;
constexpr std::string_view kCorrupt = "gzip data is corrupt";
constexpr std::string_view kEndsTooSoon = "gzip data ends too soon";

struct Outcome {
  std::string text;
  std::string end;  // "" for the end of the data, "capped", or the failure's message
};

std::uint32_t zlibCrc(std::uint32_t crc, std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void cap(Outcome& outcome) {
  if (outcome.text.size() < kInflatedCap) return;
  outcome.text.resize(kInflatedCap);
  outcome.end = "capped";
}

// zlib's gzip mode over the whole input: a member after each member's end while bytes are left.
Outcome zlibGunzip(std::string_view compressed) {
  Outcome out;
  z_stream stream{};
  fuzz::check(::inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK, "zlib sets up");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  char buffer[4096];
  while (out.text.size() < kInflatedCap) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int code = ::inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream.avail_out;
    out.text.append(buffer, produced);
    if (code == Z_STREAM_END) {
      if (stream.avail_in == 0) break;
      fuzz::check(::inflateReset(&stream) == Z_OK, "zlib starts over");
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      out.end = kCorrupt;
      break;
    } else if (produced == 0 && stream.avail_in == 0) {
      out.end = kEndsTooSoon;
      break;
    }
  }
  ::inflateEnd(&stream);
  cap(out);
  return out;
}

// Hands out `bytes` `piece` at a time (all at once for 0), then ends.
class Pieces final : public net::Body {
 public:
  Pieces(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  base::Result<std::size_t> read(std::span<char> into) override {
    std::size_t n = std::min(into.size(), bytes_.size());
    if (piece_ != 0) n = std::min(n, piece_);
    std::memcpy(into.data(), bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }
  void close() override {}

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

Outcome ourGunzip(std::string_view compressed, std::size_t piece, std::size_t read_size) {
  Outcome out;
  const std::unique_ptr<net::Body> body =
      net::makeGzipBody(std::make_unique<Pieces>(compressed, piece));
  std::string buffer(read_size, '\0');
  while (out.text.size() < kInflatedCap) {
    const base::Result<std::size_t> got = body->read(buffer);
    if (!got) {
      out.end = got.error().message;
      break;
    }
    if (*got == 0) break;
    out.text.append(buffer.data(), *got);
  }
  cap(out);
  return out;
}

// Returns `text` as one gzip member: zlib's raw deflate at `level`, inside a header with the
// optional fields that the bits of `fields` ask for and a trailer, both written here.
std::string member(std::string_view text, std::uint8_t fields, int level) {
  std::string header = {'\x1F', '\x8B', '\x08', static_cast<char>(fields & 0x1E)};
  header += std::string("\x01\x02\x03\x04\x00\x03", 6);
  if ((fields & 0x04) != 0) header += std::string("\x03\x00xyz", 5);
  if ((fields & 0x08) != 0) header += std::string("name\0", 5);
  if ((fields & 0x10) != 0) header += std::string("comment\0", 8);
  if ((fields & 0x02) != 0) {
    const std::uint32_t crc = zlibCrc(0, header);
    header += static_cast<char>(crc & 0xFF);
    header += static_cast<char>((crc >> 8) & 0xFF);
  }
  z_stream stream{};
  fuzz::check(::deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK,
              "zlib sets up deflate");
  std::string deflated(::deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = static_cast<uInt>(deflated.size());
  fuzz::check(::deflate(&stream, Z_FINISH) == Z_STREAM_END, "zlib deflates");
  deflated.resize(stream.total_out);
  ::deflateEnd(&stream);
  std::string trailer;
  for (const std::uint32_t word : {zlibCrc(0, text), static_cast<std::uint32_t>(text.size())}) {
    for (int shift = 0; shift < 32; shift += 8) {
      trailer += static_cast<char>((word >> shift) & 0xFF);
    }
  }
  return header + deflated + trailer;
}

// Texts separated by zero bytes, as members; then, as bits 5 and 6 ask, one byte changed and the
// bytes cut at places that the input's hash chooses.
std::string members(std::string_view texts, std::uint8_t mode) {
  std::string out;
  for (const std::string_view text : fuzz::splitInput(texts, '\0', 4)) {
    out += member(text, mode, static_cast<int>(fuzz::hashOf(text) % 10));
  }
  const std::uint64_t hash = fuzz::hashOf(texts);
  if ((mode & 0x20) != 0) {
    char& byte = out[hash % out.size()];
    byte = static_cast<char>(static_cast<unsigned char>(byte) ^ (1U << ((hash >> 32) % 8)));
  }
  if ((mode & 0x40) != 0) out.resize((hash >> 16) % out.size());
  return out;
}

void checkCrcLevels(std::string_view bytes) {
  const std::uint32_t want = zlibCrc(0, bytes);
  std::uint64_t hash = fuzz::hashOf(bytes);
  for (const net::Crc32Level level : net::runnableCrc32Levels()) {
    fuzz::check(net::crc32At(level, 0, bytes) == want, "the CRC-32 at every level is zlib's");
    const std::size_t split = bytes.empty() ? 0 : hash % (bytes.size() + 1);
    hash = hash * 6364136223846793005U + 1442695040888963407U;
    const std::uint32_t head = net::crc32At(level, 0, bytes.substr(0, split));
    fuzz::check(net::crc32At(level, head, bytes.substr(split)) == want,
                "the CRC-32 carried across a split is zlib's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string_view input = fuzz::textOf(data, size);
  const std::string_view payload = input.substr(4);
  const auto mode = static_cast<std::uint8_t>(input[0]);
  const std::size_t piece = static_cast<unsigned char>(input[1]);  // 0: all at once
  const std::size_t read_size =
      input[2] == 0 ? std::size_t{64} * 1024 : static_cast<unsigned char>(input[2]);
  const auto levels = net::runnableCrc32Levels();
  const net::Crc32Level level = levels[static_cast<unsigned char>(input[3]) % levels.size()];

  checkCrcLevels(payload);
  const std::string compressed = (mode & 1) != 0 ? members(payload, mode) : std::string(payload);
  const Outcome want = zlibGunzip(compressed);
  const Outcome got = [&] {
    const net::ScopedCrc32Level scoped(level);
    return ourGunzip(compressed, piece, read_size);
  }();
  fuzz::check(got.end == want.end, "the outcome is zlib's");
  fuzz::check(got.text == want.text, "the inflated bytes are zlib's");
  return 0;
}
