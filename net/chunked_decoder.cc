#include "net/chunked_decoder.h"

#include <algorithm>

#include "base/ascii.h"
#include "net/body.h"
#include "net/header_text.h"

namespace net {
namespace {

using chunked_faults::kBadSizeLineEnd;
using chunked_faults::kBadTrailer;
using chunked_faults::kNoDataLineEnd;
using chunked_faults::kSizeNotHex;
using chunked_faults::kSizeTooLarge;

// A size needs no more digits than a 64-bit length, and no chunk is longer than a body can be.
constexpr unsigned kMaxSizeDigits = 16;

}  // namespace

bool ChunkedDecoder::take(std::string_view bytes, std::string& data) {
  while (!bytes.empty() && fault_ == nullptr && state_ != State::kEnded) {
    if (state_ == State::kData) {
      // The data itself is copied whole, not byte by byte.
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
      data.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      left_ -= n;
      if (left_ == 0) state_ = State::kDataEnd;
      continue;
    }
    if (!step(bytes.front())) return false;
    bytes.remove_prefix(1);
  }
  return fault_ == nullptr;
}

// Takes one byte of the framing. A line ends in CRLF, or in a bare LF, which HTTP/1.1 lets a
// recipient take for one.
bool ChunkedDecoder::step(char c) {
  switch (state_) {
  case State::kSize: return takeSizeDigit(c);
  case State::kAfterSize: return afterSize(c);
  case State::kExtension:
    if (c == '\n') return endSizeLine();
    if (c == '\r') state_ = State::kSizeLineEnd;
    return true;
  case State::kSizeLineEnd: return c == '\n' ? endSizeLine() : fail(kBadSizeLineEnd);
  case State::kDataEnd:
  case State::kDataLineEnd: return afterData(c);
  case State::kTrailer:
  case State::kTrailerLine:
  case State::kTrailerLineEnd:
  case State::kEmptyLineEnd: return inTrailer(c);
  case State::kData:
  case State::kEnded: return true;
  }
  return true;
}

// Blanks may follow the digits, then an extension or the line end.
bool ChunkedDecoder::afterSize(char c) {
  if (isBlank(c)) return true;
  if (c == '\n') return endSizeLine();
  if (c == ';') {
    state_ = State::kExtension;
  } else if (c == '\r') {
    state_ = State::kSizeLineEnd;
  } else {
    return fail(kSizeNotHex);
  }
  return true;
}

// The data of a chunk ends with a line end; anything else means more data than its size said.
bool ChunkedDecoder::afterData(char c) {
  if (c == '\r' && state_ == State::kDataEnd) {
    state_ = State::kDataLineEnd;
    return true;
  }
  if (c != '\n') return fail(kNoDataLineEnd);
  state_ = State::kSize;
  return true;
}

// Trailer lines are passed over up to the empty line that ends the body.
bool ChunkedDecoder::inTrailer(char c) {
  const bool line_start = state_ == State::kTrailer;
  if (state_ == State::kTrailerLineEnd || state_ == State::kEmptyLineEnd) {
    if (c != '\n') return fail(kBadTrailer);
    state_ = state_ == State::kTrailerLineEnd ? State::kTrailer : State::kEnded;
  } else if (c == '\n') {
    state_ = line_start ? State::kEnded : State::kTrailer;
  } else if (c == '\r') {
    state_ = line_start ? State::kEmptyLineEnd : State::kTrailerLineEnd;
  } else {
    state_ = State::kTrailerLine;
  }
  return true;
}

bool ChunkedDecoder::takeSizeDigit(char c) {
  if (!base::isHexDigit(c)) {
    if (digits_ == 0) return fail(kSizeNotHex);
    state_ = State::kAfterSize;
    return step(c);
  }
  if (++digits_ > kMaxSizeDigits) return fail(kSizeTooLarge);
  size_ = size_ * 16 + base::hexValue(c);
  if (size_ > kMaxBodyLength) return fail(kSizeTooLarge);
  return true;
}

// A chunk of size 0 is the last; the trailer section follows it.
bool ChunkedDecoder::endSizeLine() {
  left_ = size_;
  state_ = size_ == 0 ? State::kTrailer : State::kData;
  size_ = 0;
  digits_ = 0;
  return true;
}

bool ChunkedDecoder::fail(const char* fault) {
  fault_ = fault;
  return false;
}

}  // namespace net
