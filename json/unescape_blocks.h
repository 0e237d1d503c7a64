// The inner loop of unescaping well-formed text a block at a time, the same for every vector
// width. A file that includes it after a target pragma instantiates unescapeRunWith with its own
// block copy, so that all of it is compiled for those instructions.
#ifndef ISSUE_REPORT_JSON_UNESCAPE_BLOCKS_H_
#define ISSUE_REPORT_JSON_UNESCAPE_BLOCKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/syntax.h"

namespace json::unescape_blocks {

// One step of unescaping: the bytes of input it took and the bytes of text it wrote. Returned by
// value, so that the counts stay in registers.
struct Step {
  std::size_t taken;
  std::size_t written;
};

// Writes the character of the \u escape at p (a pair of them for a surrogate pair) at `at`, at
// most four bytes. Defined in json/unescape.cc.
Step writeUnicodeEscape(const char* p, const char* end, char* at);

// For the byte after a backslash: the character that the escape stands for (any other byte, which
// a validated string does not hold, stands for itself).
inline constexpr std::array<char, 256> kEscapedCharacters = [] {
  std::array<char, 256> characters{};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    characters[i] = static_cast<char>(static_cast<unsigned char>(i));
  }
  for (std::size_t i = 0; i < syntax::kEscapeLetters.size(); ++i) {
    characters[static_cast<unsigned char>(syntax::kEscapeLetters[i])] = syntax::kEscapedBytes[i];
  }
  return characters;
}();

// Where a run of blocks stopped: the input and the text go on at `in` and `at`; `closed` when
// `in` is the closing quote.
struct Run {
  const char* in;
  char* at;
  bool closed;
};

// Unescapes the well-formed text at `in` into `at` until the closing quote, or while `in` stays
// at or before `last`. From `last`, the block's bytes and the two after them can be read, and
// every step has the block's bytes and four after them of room to write (the text never grows
// faster than the bytes it comes from). `end` bounds the second half of a surrogate pair.
using UnescapeRun = Run(const char* in, const char* last, const char* end, char* at);

// The text's bytes as written are the bytes of the string, so each step stores a whole block,
// then takes what stands at its first quote or backslash, or at the byte after the block when it
// holds neither, with no branch on which of the two it is: the character of an escape of two
// bytes is written through the table, and a plain byte's own value, written after the block, is
// overwritten by the next step's block. Only \u escapes and the closing quote branch.
namespace {

// Copy provides `static constexpr std::size_t kSize` and `static std::uint64_t copy(const char*
// p, char* out)`, which stores the kSize bytes at p at out and returns the mask of their quotes
// and backslashes (bit i for p[i]); kSize is below 64.
template <typename Copy>
[[gnu::always_inline]] inline Run unescapeRunWith(const char* in, const char* const last,
                                                  const char* const end, char* at) {
  static_assert(Copy::kSize < 64);
  constexpr std::uint16_t kUnicodeStart =
      '\\' | static_cast<std::uint16_t>(syntax::kUnicodeEscape << 8U);
  for (; in <= last;) {
    const std::uint64_t stops = Copy::copy(in, at) | std::uint64_t{1} << Copy::kSize;
    const auto stop = static_cast<std::uint32_t>(__builtin_ctzll(stops));
    std::uint16_t pair = 0;  // the byte at the stop and the one after it
    std::memcpy(&pair, in + stop, sizeof pair);
    const auto c = static_cast<unsigned char>(pair);
    if (c == '"') return {in + stop, at + stop, true};
    if (pair == kUnicodeStart) [[unlikely]] {
      const Step step = writeUnicodeEscape(in + stop, end, at + stop);
      in += stop + step.taken;
      at += stop + step.written;
      continue;
    }
    const std::size_t escape = c == '\\' ? 1 : 0;
    at[stop] = kEscapedCharacters[pair >> 8U];
    in += stop + 2 * escape;
    at += stop + escape;
  }
  return {in, at, false};
}

}  // namespace

// The run with 32-byte blocks and AVX2, for processors that have it (json/unescape_avx2.cc), and
// with two 16-byte halves, for all others (json/unescape.cc).
namespace avx2 {
UnescapeRun unescapeRun;
}
namespace generic {
UnescapeRun unescapeRun;
}

}  // namespace json::unescape_blocks

#endif  // ISSUE_REPORT_JSON_UNESCAPE_BLOCKS_H_
