#include "json/structural_index.h"

#include <algorithm>

namespace json {

IndexBlocksFunction indexBlocksFor(VectorLevel level) {
  switch (level) {
  case VectorLevel::kNone: return nullptr;
  case VectorLevel::kSse2: return sse2::indexBlocks;
  case VectorLevel::kAvx2: return avx2::indexBlocks;
  case VectorLevel::kAvx512: return avx512::indexBlocks;
  }
  return nullptr;
}

bool StructuralIndex::refill() {
  while (!stopped_) {
    const auto available = static_cast<std::size_t>(end_ - next_block_);
    const std::size_t blocks = std::min(kWindowBlocks, available / kBlockSize);
    if (blocks == 0) return false;
    std::size_t trusted = 0;
    count_ = index_blocks_(next_block_, blocks, available, carry_, tokens_.data(), trusted);
    at_ = 0;
    window_ = next_block_;
    next_block_ += trusted * kBlockSize;
    stopped_ = trusted < blocks;
    if (count_ != 0) return true;
  }
  return false;
}

}  // namespace json
