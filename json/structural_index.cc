/*
 * Refills the token walk one window at a time, after handing out a resumed string's opening quote
 * alone.
 */
#include "json/structural_index.h"

#include <algorithm>
#include <utility>

namespace json {

StructuralIndex::Block StructuralIndex::nextWindow() {
  if (quote_ != nullptr) return {std::exchange(quote_, nullptr), 1};
  const auto available = static_cast<std::size_t>(end_ - next_window_);
  const std::size_t blocks = std::min(kWindowBlocks, available / kBlockSize);
  if (stopped_ || blocks == 0) return {nullptr, 0};
  count_ = index_blocks_(next_window_, blocks, available, carry_, masks_.data());
  // If 3 of 256 blocks are trusted, those 3 still go out; the next call returns nullptr.
  stopped_ = count_ < blocks;
  const char* const window = next_window_;
  next_window_ += count_ * kBlockSize;
  if (count_ == 0) return {nullptr, 0};
  // Mask 0 is returned directly, so nextToken() continues from mask 1.
  at_ = 1;
  return {window, masks_[0]};
}

}  // namespace json
