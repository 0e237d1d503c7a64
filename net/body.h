// The body of a response, as the client hands it out.
#ifndef ISSUE_REPORT_NET_BODY_H_
#define ISSUE_REPORT_NET_BODY_H_

#include <cstdint>
#include <limits>

#include "base/byte_stream.h"

namespace net {

// No body is longer than this, 2^63 - 1 bytes, the most that a signed 64-bit length holds: a
// Content-Length or a chunk size beyond it is refused.
inline constexpr std::uint64_t kMaxBodyLength = std::numeric_limits<std::int64_t>::max();

// The body of a response, read as it arrives; gzip is already undone.
class Body : public base::ByteStream {
 public:
  // Ends the transfer; nothing more is received. Destroying the body closes it too.
  virtual void close() = 0;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_BODY_H_
