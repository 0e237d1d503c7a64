// What a vector level gives the structural index: one function that indexes whole blocks, and
// what it carries from block to block.
#ifndef ISSUE_REPORT_JSON_INDEX_BLOCKS_H_
#define ISSUE_REPORT_JSON_INDEX_BLOCKS_H_

#include <cstddef>
#include <cstdint>

namespace json {

inline constexpr std::size_t kBlockSize = 64;

// What one block hands to the next.
struct IndexCarry {
  std::uint64_t in_string = 0;  // all ones when the block before ended inside a string
  std::uint64_t escaped = 0;    // 1 when the first byte is escaped by the block before
  std::uint64_t boundary = 1;   // 1 when the byte before may be followed by a token
  // UTF-8: the blocks from the start that are well formed, up to the first that is not (where
  // the count stops for good); whether the block before ends inside a character, and whether the
  // bytes before the block belong to the indexed bytes, so that the check may read them.
  std::size_t utf8_blocks = 0;
  bool utf8_broken = false;
  bool utf8_pending = false;
  bool continued = false;
};

// Indexes up to `blocks` whole blocks from p, where `available` bytes (at least blocks * 64) can
// be read: writes to masks[i] the tokens of block i, bit j for its byte j. Returns the blocks
// indexed, fewer than `blocks` when the next one is not trusted. Each level defines one.
using IndexBlocks = std::size_t(const char* p, std::size_t blocks, std::size_t available,
                                IndexCarry& carry, std::uint64_t* masks);
using IndexBlocksFunction = IndexBlocks*;

}  // namespace json

#endif  // ISSUE_REPORT_JSON_INDEX_BLOCKS_H_
