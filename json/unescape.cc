#include "json/unescape.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/ascii.h"
#include "base/utf8.h"
#include "json/simd.h"
#include "json/syntax.h"
#include "json/unescape_blocks.h"
#include "json/vector_level.h"

namespace json {
namespace {

using unescape_blocks::kEscapedCharacters;
using unescape_blocks::Step;
using unescape_blocks::writeUnicodeEscape;

constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
// Bytes of room kept after the text written so far: a whole block may be stored there at once,
// or a block short of a special byte and then a run of specials.
constexpr std::size_t kRoomAhead = 64;
constexpr int kRunLimit = 8;
static_assert(16 + 4 * kRunLimit <= kRoomAhead);

// The code unit of the \u escape at p (validated: four hex digits follow the 'u').
char32_t codeUnitAt(const char* p) {
  char32_t unit = 0;
  for (std::size_t i = 2; i < syntax::kUnicodeEscapeLength; ++i) {
    unit = (unit << 4U) | base::hexValue(p[i]);
  }
  return unit;
}

bool isUnicodeEscapeAt(const char* p, const char* end) {
  return end - p >= static_cast<std::ptrdiff_t>(syntax::kUnicodeEscapeLength) && p[0] == '\\' &&
         p[1] == syntax::kUnicodeEscape;
}

char byteOf(char32_t bits) { return static_cast<char>(static_cast<std::uint8_t>(bits)); }

// Writes the UTF-8 encoding of rune (at most U+10FFFF, not a surrogate) at out; returns its size.
std::size_t encode(char32_t rune, char* out) {
  if (rune < 0x80U) {
    out[0] = byteOf(rune);
    return 1;
  }
  if (rune < 0x800U) {
    out[0] = byteOf(0xC0U | (rune >> 6U));
    out[1] = byteOf(0x80U | (rune & 0x3FU));
    return 2;
  }
  if (rune < 0x10000U) {
    out[0] = byteOf(0xE0U | (rune >> 12U));
    out[1] = byteOf(0x80U | ((rune >> 6U) & 0x3FU));
    out[2] = byteOf(0x80U | (rune & 0x3FU));
    return 3;
  }
  out[0] = byteOf(0xF0U | (rune >> 18U));
  out[1] = byteOf(0x80U | ((rune >> 12U) & 0x3FU));
  out[2] = byteOf(0x80U | ((rune >> 6U) & 0x3FU));
  out[3] = byteOf(0x80U | (rune & 0x3FU));
  return 4;
}

// Where the text goes on after its buffer grew; nullptr when it may not grow.
struct Room {
  char* data;
  std::size_t size;
};

// Grows `buffer`, of `size` bytes, for more room within `limit`. Out of line: it runs once per
// doubling.
[[gnu::noinline]] Room grow(std::string& buffer, std::size_t size, std::size_t limit) {
  const std::size_t grown = 2 * size + kRoomAhead;
  if (grown > limit) return {nullptr, size};
  buffer.resize(grown);
  return {buffer.data(), grown};
}

// The text being written: a buffer that grows as needed, or storage of a fixed size that the text
// is known to fit, and the length written so far. Every write is at most kRoomAhead bytes past the
// length, so one check per step keeps them in bounds. The buffer's address and size are kept here,
// where the compiler can hold them in registers across the writes to the buffer's bytes.
class Output {
 public:
  Output(std::string& buffer, std::size_t limit)
      : buffer_(&buffer), limit_(limit), data_(buffer.data()), size_(buffer.size()) {}
  Output(char* data, std::size_t size) : limit_(size), data_(data), size_(size) {}

  // Returns where the text goes on, with kRoomAhead bytes of room; nullptr when that room would
  // take the buffer beyond the limit, or storage of a fixed size lacks it.
  char* at() {
    if (size_ - length_ < kRoomAhead) {
      if (buffer_ == nullptr) return nullptr;
      const Room room = grow(*buffer_, size_, limit_);
      if (room.data == nullptr) return nullptr;
      data_ = room.data;
      size_ = room.size;
    }
    return data_ + length_;
  }
  void advance(std::size_t n) { length_ += n; }
  // The room after the text beyond kRoomAhead bytes; at() makes sure there is that much.
  std::ptrdiff_t roomAhead() const {
    return static_cast<std::ptrdiff_t>(size_ - length_ - kRoomAhead);
  }
  std::size_t length() const { return length_; }

 private:
  std::string* buffer_ = nullptr;  // null for storage of a fixed size
  std::size_t limit_;
  char* data_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// Writes the character of the escape at p (a backslash) at `at`. Inline: it runs once per escape.
[[gnu::always_inline]] inline Step writeEscape(const char* p, const char* end, char* at) {
  if (p[1] == syntax::kUnicodeEscape) return writeUnicodeEscape(p, end, at);
  at[0] = kEscapedCharacters[static_cast<unsigned char>(p[1])];
  return {2, 1};
}

// Writes the character at p (a byte above 0x7F) at `at`: a well-formed one stays, a byte that
// begins none becomes U+FFFD.
Step writeNonAscii(const char* p, const char* end, char* at) {
  const utf8::Step step = utf8::decode(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
  if (!step.valid) return {1, encode(utf8::kReplacement, at)};
  at[0] = p[0];
  at[1] = p[1];
  if (step.size > 2) at[2] = p[2];
  if (step.size > 3) at[3] = p[3];
  return {step.size, step.size};
}

// The run of blocks this processor takes: 32 bytes with AVX2 where it has it, else two halves of
// sixteen with SSE2. Every level from kAvx2 up checks what the AVX2 run is compiled for
// (unescape_avx2.cc holds it to the level table).
unescape_blocks::UnescapeRun* blockRun() {
  return activeVectorLevel() >= VectorLevel::kAvx2 ? unescape_blocks::avx2::unescapeRun
                                                   : unescape_blocks::generic::unescapeRun;
}

// Well-formed text, a block at a time, while a block and the two bytes after it can be read
// (unescape_blocks.h). Returns the closing quote; else nullptr, the text going on at p, and
// `full` set when the buffer may not grow.
const char* unescapeBlocks(const char*& p, const char* end, Output& text, bool& full) {
  constexpr auto kReach = static_cast<std::ptrdiff_t>(unescape_blocks::kWidestBlock + 5);
  static_assert(unescape_blocks::kWidestBlock + 4 <= kRoomAhead);  // a block, then \u's character
  unescape_blocks::UnescapeRun* const run = blockRun();
  while (end - p >= kReach) {
    char* const start = text.at();
    if (start == nullptr) {
      full = true;
      return nullptr;
    }
    // One bound on the input keeps kRoomAhead bytes of room after every step.
    const char* const last = p + std::min(end - p - kReach, text.roomAhead());
    const unescape_blocks::Run stopped = run(p, last, end, start);
    text.advance(static_cast<std::size_t>(stopped.at - start));
    p = stopped.in;
    if (stopped.closed) return p;
  }
  return nullptr;
}

// Whole blocks of input are stored to the output before they are looked at; only the bytes from
// the first special one on are written again. In well-formed text only escapes are special.
template <bool kWellFormed>
const char* unescapeWith(const char* p, const char* end, Output& text, std::size_t& length) {
  if constexpr (kWellFormed) {
    bool full = false;
    if (const char* const quote = unescapeBlocks(p, end, text, full)) {
      length = text.length();
      return quote;
    }
    if (full) return nullptr;
  }
  for (;;) {
    char* const at = text.at();
    if (at == nullptr) return nullptr;
    std::size_t written = kWellFormed ? simd::copyUntilQuoteOrBackslash(p, end, at)
                                      : simd::copyUntilSpecial(p, end, at);
    p += written;
    if (written == 16) {  // a whole block without a special byte
      text.advance(written);
      continue;
    }
    // Short of a whole block, the copy stops only at a special byte or the end. Specials that
    // follow one another (an escaped line break, a word of non-ASCII text) are taken here, up to
    // kRunLimit of them; each writes at most four bytes.
    for (int taken = 0; taken < kRunLimit && p != end && *p != '"' &&
                        (kWellFormed ? *p == '\\' : simd::isQuoteBackslashOrNonAscii(*p));
         ++taken) {
      const Step step =
          *p == '\\' ? writeEscape(p, end, at + written) : writeNonAscii(p, end, at + written);
      p += step.taken;
      written += step.written;
    }
    text.advance(written);
    if (p == end || *p == '"') break;
  }
  length = text.length();
  return p;
}

}  // namespace

const char* unescapeString(const char* p, const char* end, std::string& out, std::size_t& length,
                           std::size_t limit, bool well_formed) {
  Output text(out, limit);
  return well_formed ? unescapeWith<true>(p, end, text, length)
                     : unescapeWith<false>(p, end, text, length);
}

void unescapeInto(std::string_view raw, std::string& out) {
  // Escapes only shrink the text, so only invalid bytes make it grow past this.
  out.resize(raw.size() + kRoomAhead);
  std::size_t length = 0;
  unescapeString(raw.data(), raw.data() + raw.size(), out, length);
  out.resize(length);
}

const char* unescapeWellFormedInto(const char* p, const char* end, std::size_t reach,
                                   std::string& out) {
  const char* quote = nullptr;
  // Escapes only shrink well-formed text, so its reach and the room the writes take suffice.
  out.resize_and_overwrite(reach + kRoomAhead, [&](char* data, std::size_t size) {
    Output text(data, size);
    std::size_t length = 0;
    quote = unescapeWith<true>(p, end, text, length);
    return length;
  });
  // Text that its escapes made much shorter than its raw bytes is not left holding their room.
  if (out.capacity() - out.size() > out.size() / 8 + kRoomAhead) out.shrink_to_fit();
  return quote;
}

namespace unescape_blocks {

// Writes the character of the \\u escape at p (a pair of them for a surrogate pair) at `at`.
Step writeUnicodeEscape(const char* p, const char* end, char* at) {
  const char32_t unit = codeUnitAt(p);
  if (unit < kHighSurrogateFirst || unit > kSurrogateLast) return {6, encode(unit, at)};
  if (unit < kLowSurrogateFirst && isUnicodeEscapeAt(p + 6, end)) {
    const char32_t low = codeUnitAt(p + 6);
    if (low >= kLowSurrogateFirst && low <= kSurrogateLast) {
      const char32_t rune =
          0x10000 + ((unit - kHighSurrogateFirst) << 10U) + (low - kLowSurrogateFirst);
      return {12, encode(rune, at)};
    }
  }
  return {6, encode(utf8::kReplacement, at)};
}

namespace generic {
namespace {

struct TwoHalves {
  static constexpr std::size_t kSize = simd::kCopyBlock;
  static BlockMasks copy(const char* p, char* out) {
    const auto [quotes, backslashes] = simd::copyBlock(p, out);
    return {quotes, backslashes};
  }
};

}  // namespace

Run unescapeRun(const char* in, const char* last, const char* end, char* at) {
  return unescapeRunWith<TwoHalves>(in, last, end, at);
}

}  // namespace generic
}  // namespace unescape_blocks

}  // namespace json
