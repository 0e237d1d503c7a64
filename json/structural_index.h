// The structural index: where the tokens of a JSON text begin, found 64 bytes at a time.
//
// Each block of 64 bytes is classified with vector compares into bit masks (quotes, backslashes,
// the punctuation , : [ ] { }, white space, control bytes). From these, with 64-bit arithmetic:
// the bytes escaped by an odd run of backslashes (the runs carried from block to block), the
// quotes that open or close strings, the bytes inside strings (a prefix XOR of those quotes), and
// the tokens: punctuation outside strings, the quotes that open strings, and the first byte of
// every other value.
// The scanner then walks from token to token instead of from byte to byte.
//
// The index trusts a block only when nothing in it needs the byte state machine: a control byte
// inside a string, or an escape that is not one of the eight letters or \u with four hexadecimal
// digits. It ends before the first block it does not trust, and before the last bytes that do
// not fill a block; the scanner reads from there byte by byte, with its exact messages.
#ifndef ISSUE_REPORT_JSON_STRUCTURAL_INDEX_H_
#define ISSUE_REPORT_JSON_STRUCTURAL_INDEX_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "json/index_blocks.h"
#include "json/vector_level.h"

namespace json {

// The tokens of the bytes at hand, handed out in order; indexed a window of blocks at a time, so
// that it needs no memory beyond its own. Levels with a byte shuffle (AVX2, AVX-512BW) also check
// that the bytes are well-formed UTF-8, with the lookup tables of Keiser and Lemire (2021). The
// levels are those of json/vector_level.h, each in a file of its own.
class StructuralIndex {
 public:
  // The index works ahead of the walk a window of blocks at a time. A long window means few calls
  // into the level's function and few ends of a window in the walk's loop: 16 KiB of text, whose
  // masks take 2 KiB here.
  static constexpr std::size_t kWindowBlocks = 256;

  explicit StructuralIndex(VectorLevel level)
      : index_blocks_(vectorLevelEntry(level).index_blocks) {}

  // Whether this index works at all (not VectorLevel::kNone).
  bool enabled() const { return index_blocks_ != nullptr; }

  // Starts over at p, which lies between tokens and outside any string; [p, end) is at hand.
  void start(const char* p, const char* end) {
    start_ = next_window_ = p;
    end_ = end;
    carry_ = IndexCarry{};
    bits_ = 0;
    count_ = at_ = 0;
    stopped_ = false;
    quote_ = nullptr;
  }

  // Starts over at the opening quote of a string that an earlier index over the same text
  // reached into but not out of: hands out the quote, then goes on at `block`, the start of the
  // first block that index did not reach, with its carry. [quote, end) is at hand, and so are
  // the three bytes before `block`. The UTF-8 check counts from `block`.
  void resumeInString(const char* quote, const char* block, const char* end,
                      const IndexCarry& carry) {
    start(block, end);
    carry_ = carry;
    carry_.utf8_blocks = 0;
    quote_ = quote;  // handed out first, as a block of one token
  }

  // Where the indexed blocks end; whether the index ended there only because the bytes at hand
  // held no whole block more (rather than at a block it did not trust); what it carries on.
  const char* indexedEnd() const { return next_window_; }
  bool ranOutOfBytes() const { return !stopped_; }
  const IndexCarry& carry() const { return carry_; }

  // Returns the next token, or nullptr when the bytes the index trusts hold no more.
  const char* next() { return nextToken(block_, bits_); }

  // The end of the bytes from start() on that are known to be well-formed UTF-8, each judged
  // with the bytes before it. A character that begins just before it may be cut after it.
  const char* utf8End() const { return start_ + carry_.utf8_blocks * kBlockSize; }

  // The same with the block and its tokens not handed out yet held by the caller, where they can
  // stay in registers: `block` and `bits` start as nullptr and 0.
  [[gnu::always_inline]] const char* nextToken(const char*& block, std::uint64_t& bits) {
    while (bits == 0) {
      if (at_ < count_) {
        block += kBlockSize;  // the window's blocks follow one another from its first
        bits = masks_[at_++];
        continue;
      }
      const Block next = nextWindow();
      if (next.at == nullptr) return nullptr;
      block = next.at;
      bits = next.tokens;
    }
    const char* const token = block + static_cast<unsigned>(__builtin_ctzll(bits));
    bits &= bits - 1;
    return token;
  }

 private:
  // Indexes the next window; returns its first block and that block's tokens, at nullptr when the
  // index trusts no more. Returned by value so that the caller's copies can stay in registers.
  struct Block {
    const char* at;
    std::uint64_t tokens;
  };
  Block nextWindow();

  IndexBlocksFunction index_blocks_;
  const char* start_ = nullptr;
  const char* next_window_ = nullptr;
  const char* end_ = nullptr;
  const char* quote_ = nullptr;  // the quote resumeInString() hands out first
  const char* block_ = nullptr;  // for next(): the block, and its tokens not handed out yet
  std::uint64_t bits_ = 0;
  IndexCarry carry_;
  std::size_t count_ = 0;  // blocks indexed in the window
  std::size_t at_ = 0;     // the window's next block
  bool stopped_ = false;
  std::array<std::uint64_t, kWindowBlocks> masks_{};
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_STRUCTURAL_INDEX_H_
