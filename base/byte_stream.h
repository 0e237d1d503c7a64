// A sequential source of bytes, such as the body of an HTTP response.
#ifndef ISSUE_REPORT_BASE_BYTE_STREAM_H_
#define ISSUE_REPORT_BASE_BYTE_STREAM_H_

#include <cstddef>
#include <span>

#include "base/error.h"

namespace base {

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // Reads up to into.size() bytes into `into` (never more). Returns how many were read; 0 only at
  // the end of the stream (into is never empty), or the stream's read failure.
  virtual Result<std::size_t> read(std::span<char> into) = 0;
};

}  // namespace base

#endif  // ISSUE_REPORT_BASE_BYTE_STREAM_H_
