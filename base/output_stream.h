// A destination for bytes, such as standard output, written piece by piece without a buffer.
#ifndef ISSUE_REPORT_BASE_OUTPUT_STREAM_H_
#define ISSUE_REPORT_BASE_OUTPUT_STREAM_H_

#include <string_view>

#include "base/error.h"

namespace base {

class OutputStream {
 public:
  virtual ~OutputStream() = default;

  // Writes all of `bytes` at once, or returns the failure of the write.
  virtual Result<void> write(std::string_view bytes) = 0;
};

}  // namespace base

#endif  // ISSUE_REPORT_BASE_OUTPUT_STREAM_H_
