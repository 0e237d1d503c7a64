// The inner loop of unescaping well-formed text a block at a time, the same for every vector
// width. A file that includes it after a target pragma instantiates unescapeRunWith with its own
// block copy, so that all of it is compiled for those instructions.
#ifndef ISSUE_REPORT_JSON_UNESCAPE_BLOCKS_H_
#define ISSUE_REPORT_JSON_UNESCAPE_BLOCKS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ascii.h"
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

// The code unit of a \u escape from its four hex digits as they lie in memory, the first in the
// lowest byte, all at once: a digit's value is its low four bits, nine more for a letter (the
// letters are the digits with bit 6 set).
constexpr std::uint32_t codeUnitOfDigits(std::uint32_t digits) {
  const std::uint32_t values = (digits & 0x0F0F0F0FU) + ((digits >> 6U) & 0x01010101U) * 9U;
  const std::uint32_t pairs = ((values & 0x000F000FU) << 4U) | ((values >> 8U) & 0x000F000FU);
  return (pairs & 0xFFU) << 8U | pairs >> 16U;
}

// Every hex digit at every place reads as base::hexValue reads it.
static_assert([] {
  for (const char digit : std::string_view("0123456789abcdefABCDEF")) {
    for (unsigned place = 0; place < 4; ++place) {
      std::uint32_t digits = 0x30303030U;  // "0000"
      digits = (digits & ~(0xFFU << (8 * place))) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(digit)) << (8 * place);
      if (codeUnitOfDigits(digits) != base::hexValue(digit) << (4 * (3 - place))) return false;
    }
  }
  return true;
}());

// The code unit of the \u escape at p.
inline std::uint32_t codeUnitOfEscape(const char* p) {
  static_assert(std::endian::native == std::endian::little);
  std::uint32_t digits = 0;
  std::memcpy(&digits, p + 2, sizeof digits);
  return codeUnitOfDigits(digits);
}

// Whether a code unit is half of a surrogate pair.
constexpr bool isSurrogate(std::uint32_t unit) { return (unit & 0xF800U) == 0xD800U; }

// Writes the UTF-8 encoding of `unit` (below 0x10000, not a surrogate) at `at` as one word of
// four bytes, of which the first one to three count; returns how many count.
inline std::size_t writeBmpCharacter(std::uint32_t unit, char* at) {
  const std::uint32_t last = 0x80U | (unit & 0x3FU);
  const std::uint32_t middle = 0x80U | (unit >> 6U & 0x3FU);
  const std::uint32_t three = (0xE0U | unit >> 12U) | middle << 8U | last << 16U;
  // Below 0x800 the middle byte with bit 6 set is the first of two.
  const std::uint32_t two = three >> 8U | 0x40U;
  // Chosen by masks, not branches: the lengths mix in the data.
  const std::uint32_t multi = 0 - static_cast<std::uint32_t>(unit >= 0x80U);
  const std::uint32_t wide = 0 - static_cast<std::uint32_t>(unit >= 0x800U);
  const std::uint32_t word = (unit & ~multi) | (two & multi & ~wide) | (three & wide);
  std::memcpy(at, &word, sizeof word);
  return 1 + (multi & 1U) + (wide & 1U);
}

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

// The widest block a run copies at once: the bytes it reads beyond `last` and the room it needs.
inline constexpr std::size_t kWidestBlock = 32;

// Where a run of blocks stopped: the input and the text go on at `in` and `at`; `closed` when
// `in` is the closing quote.
struct Run {
  const char* in;
  char* at;
  bool closed;
};

// Unescapes the well-formed text at `in` into `at` until the closing quote, or while `in` stays
// at or before `last`. From `last`, kWidestBlock bytes and the five after them can be read (a \u
// escape that starts at a block's last byte ends five bytes after the block), and
// every step has kWidestBlock bytes and four after them of room to write (the text never grows
// faster than the bytes it comes from). `end` bounds the second half of a surrogate pair.
using UnescapeRun = Run(const char* in, const char* last, const char* end, char* at);

// The quotes and the backslashes of a block, bit i for its byte i.
struct BlockMasks {
  std::uint64_t quotes;
  std::uint64_t backslashes;
};

// The text's bytes as written are the bytes of the string, so each step stores a whole block
// before it looks at it, and goes on after it when it holds neither quote nor backslash; else
// only its bytes up to the first of them count, and an escape of two bytes is written through
// the table, with those that follow it straight away. Branches, not arithmetic, choose how far
// a step goes: a predicted branch lets the next block's load start before this block's masks
// are known, where a computed step would have every step wait for the one before.
namespace {

// Copy provides `static constexpr std::size_t kSize` and `static BlockMasks copy(const char* p,
// char* out)`, which stores the kSize bytes at p at out and returns their masks.
template <typename Copy>
[[gnu::always_inline]] inline Run unescapeRunWith(const char* in, const char* const last,
                                                  const char* const end, char* at) {
  static_assert(Copy::kSize <= kWidestBlock);
  for (; in <= last;) {
    const BlockMasks masks = Copy::copy(in, at);
    const std::uint64_t stops = masks.quotes | masks.backslashes;
    if (stops == 0) {
      in += Copy::kSize;
      at += Copy::kSize;
      continue;
    }
    const auto stop = static_cast<std::uint32_t>(__builtin_ctzll(stops));
    if ((masks.quotes >> stop & 1U) != 0) return {in + stop, at + stop, true};
    const auto letter = static_cast<unsigned char>(in[stop + 1]);
    if (letter == syntax::kUnicodeEscape) [[unlikely]] {
      const std::uint32_t unit = codeUnitOfEscape(in + stop);
      if (isSurrogate(unit)) [[unlikely]] {
        const Step step = writeUnicodeEscape(in + stop, end, at + stop);
        in += stop + step.taken;
        at += stop + step.written;
        continue;
      }
      at += stop + writeBmpCharacter(unit, at + stop);
      in += stop + syntax::kUnicodeEscapeLength;
      continue;
    }
    at[stop] = kEscapedCharacters[letter];
    in += stop + 2;
    at += stop + 1;
    // Escapes often follow one another (a line break as \r\n): those are taken a byte at a time.
    // The two bytes after an escape can always be read, so the first test needs no bound.
    if (in[0] == '\\' && in[1] != syntax::kUnicodeEscape) {
      do {
        *at++ = kEscapedCharacters[static_cast<unsigned char>(in[1])];
        in += 2;
      } while (in <= last && in[0] == '\\' && in[1] != syntax::kUnicodeEscape);
    }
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
