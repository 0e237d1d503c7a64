// The part of the structural index that works on the 64-bit masks of a block, the same for every
// vector level. Each level's file includes it after that level's target pragma and instantiates
// indexBlocksWith with its own classification, so that all of it is compiled for that level.
#ifndef ISSUE_REPORT_JSON_STRUCTURAL_BLOCKS_H_
#define ISSUE_REPORT_JSON_STRUCTURAL_BLOCKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/index_blocks.h"
#include "json/syntax.h"
#include "json/vector_level.h"

// Everything here has internal linkage: each level's copy is compiled with its own instructions,
// and the linker must never pick one level's copy for another.
namespace json::blocks {
namespace {

// One bit per byte of a block.
struct BlockMasks {
  std::uint64_t quote;        // "
  std::uint64_t backslash;    // the backslash
  std::uint64_t punctuation;  // , : [ ] { }
  std::uint64_t breaks;       // the punctuation, and white space: space, tab, line feed, return
  std::uint64_t control;      // below 0x20
  std::uint64_t non_ascii;    // above 0x7F
};

constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAULL;  // bits 1, 3, 5, ...
constexpr std::uint64_t kEvenBits = ~kOddBits;

// Returns the bytes escaped by a backslash: in a run of backslashes that starts at s and has
// length L, the bytes s + 1, s + 3, ... up to s + L. `carry` is 1 when the first byte is escaped
// by the block before, and becomes the same for the next block.
inline std::uint64_t escapedBytes(std::uint64_t backslash, std::uint64_t& carry) {
  // A backslash that is itself escaped starts no escape; the run after it starts anew.
  const std::uint64_t escaping = backslash & ~carry;
  const std::uint64_t starts = escaping & ~(escaping << 1U);
  // Adding a run's start bit clears the run and sets the byte after it: xor gives the run and
  // that byte, here for the runs that start at odd positions.
  const std::uint64_t odd_runs = (escaping + (starts & kOddBits)) ^ escaping;
  const std::uint64_t after = escaping << 1U;
  const std::uint64_t escaped = (after & odd_runs & kEvenBits) | (after & ~odd_runs & kOddBits);
  // The last byte of the block ends a run at an even distance from its start: the next is escaped.
  const std::uint64_t next_carry = (escaping >> 63U) & ~(escaped >> 63U);
  const std::uint64_t with_carry = escaped | carry;
  carry = next_carry;
  return with_carry;
}

// The bytes of a block by what they do after a backslash: `others` those that begin no escape
// (neither one of the letters nor that of a Unicode escape), and `unicode` that of a Unicode
// escape.
struct EscapeMasks {
  std::uint64_t others;
  std::uint64_t unicode;
};

// Whether every escaped byte of the block at p begins an escape, each Unicode escape with its four
// hexadecimal digits within the `available` bytes from p. The letters are judged all at once; only
// the Unicode escapes, rare in text, are looked at one by one.
template <typename Level>
inline bool escapesWellFormed(const char* p, std::uint64_t escaped, std::size_t available) {
  const EscapeMasks e = Level::escapes(p);
  if ((escaped & e.others) != 0) return false;
  for (std::uint64_t unicode = escaped & e.unicode; unicode != 0; unicode &= unicode - 1) {
    const auto at = static_cast<std::size_t>(__builtin_ctzll(unicode));
    const char* const digits = p + at + 1;
    if (at + 4 >= available || !syntax::isHexDigit(digits[0]) || !syntax::isHexDigit(digits[1]) ||
        !syntax::isHexDigit(digits[2]) || !syntax::isHexDigit(digits[3])) {
      return false;
    }
  }
  return true;
}

// A table of sixteen bytes once for each 128-bit lane, as the byte shuffle looks up per lane.
template <std::size_t kLanes>
constexpr std::array<char, 16 * kLanes> perLane(const std::array<char, 16>& table) {
  std::array<char, 16 * kLanes> lanes{};
  for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = table[i % 16];
  return lanes;
}

// Whether the block at `at` ends inside a UTF-8 character: one of its last three bytes begins a
// longer one.
inline bool endsInsideCharacter(const char* at) {
  const auto byte = [at](std::size_t i) { return static_cast<unsigned char>(at[i]); };
  return byte(63) >= 0xC0 || byte(62) >= 0xE0 || byte(61) >= 0xF0;
}

// Checks the block at `at`, which holds non-ASCII bytes or follows a cut character. Out of line:
// the loop over the blocks runs it for few of them.
template <typename Level>
[[gnu::noinline]] void checkUtf8Bytes(const char* at, std::uint64_t non_ascii, IndexCarry& carry) {
  bool valid = false;
  if constexpr (vectorLevelEntry(Level::kLevel).checks_utf8) {
    if (carry.continued) {
      valid = Level::utf8Valid(at);
    } else {
      std::array<char, kBlockSize + 3> padded{};
      std::memcpy(padded.data() + 3, at, kBlockSize);
      valid = Level::utf8Valid(padded.data() + 3);
    }
  }
  if (!valid) {  // or a level that cannot judge bytes above 0x7F
    carry.utf8_broken = true;
    return;
  }
  carry.utf8_pending = (non_ascii >> 61U) != 0 && endsInsideCharacter(at);
  ++carry.utf8_blocks;
}

// Checks that the block at `at` is well-formed UTF-8, the bytes before it included where they may
// be read (else they count as ASCII). Updates the carry's UTF-8 part.
template <typename Level>
[[gnu::always_inline]] inline void checkUtf8(const char* at, std::uint64_t non_ascii,
                                             IndexCarry& carry) {
  if (carry.utf8_broken) return;
  if ((non_ascii | static_cast<std::uint64_t>(carry.utf8_pending)) == 0) {
    ++carry.utf8_blocks;  // ASCII, after a whole character
    return;
  }
  checkUtf8Bytes<Level>(at, non_ascii, carry);
}

// Ends the indexing before `block`, which is not trusted; its UTF-8 check does not count.
inline std::size_t stop(IndexCarry& carried, IndexCarry& carry, std::size_t block) {
  if (!carry.utf8_broken) --carry.utf8_blocks;
  carry.utf8_broken = true;
  carried = carry;
  return block;
}

// Level provides `static constexpr VectorLevel kLevel`, its entry in the level table;
// `static BlockMasks classify(const char* p)` over the 64 bytes at p;
// `static EscapeMasks escapes(const char* p)`, the same for the bytes that may follow a backslash;
// `static std::uint64_t prefixXor(std::uint64_t bits)`: bit i the xor of bits 0 to i; and, where
// its entry checks UTF-8, `static bool utf8Valid(const char* p)`: whether the 64 bytes at p, after
// the three before them, hold no fault of UTF-8.
template <typename Level>
std::size_t indexBlocksWith(const char* p, std::size_t blocks, std::size_t available,
                            IndexCarry& carried, std::uint64_t* masks) {
  IndexCarry carry = carried;  // a copy the stores to masks cannot alias
  for (std::size_t block = 0; block < blocks; ++block) {
    const char* const at = p + block * kBlockSize;
    const std::size_t left = available - block * kBlockSize;
    const BlockMasks m = Level::classify(at);
    checkUtf8<Level>(at, m.non_ascii, carry);
    std::uint64_t escape_carry = carry.escaped;
    std::uint64_t escaped = 0;
    if ((m.backslash | escape_carry) != 0) {
      escaped = escapedBytes(m.backslash, escape_carry);
      if (!escapesWellFormed<Level>(at, escaped, left)) return stop(carried, carry, block);
    }
    const std::uint64_t quotes = m.quote & ~escaped;
    const std::uint64_t in_string = Level::prefixXor(quotes) ^ carry.in_string;
    if ((m.control & in_string) != 0) return stop(carried, carry, block);
    const std::uint64_t outside = ~in_string;
    const std::uint64_t separators = m.breaks | quotes;
    const std::uint64_t follows_separator = (separators << 1U) | carry.boundary;
    const std::uint64_t value_starts = follows_separator & ~(m.breaks | m.quote) & outside;
    // Of the quotes, only those that open a string: the first byte after a string that is not
    // white space is a token already, so the walk needs no closing quote to find it.
    masks[block] = (m.punctuation & outside) | (quotes & in_string) | value_starts;
    carry.escaped = escape_carry;
    carry.in_string = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63U);
    carry.boundary = separators >> 63U;
    carry.continued = true;
  }
  carried = carry;
  return blocks;
}

}  // namespace
}  // namespace json::blocks

#endif  // ISSUE_REPORT_JSON_STRUCTURAL_BLOCKS_H_
