// The body of a response, as the client hands it out.
#ifndef ISSUE_REPORT_NET_BODY_H_
#define ISSUE_REPORT_NET_BODY_H_

#include "base/byte_stream.h"

namespace net {

// The body of a response, read as it arrives; gzip is already undone.
class Body : public base::ByteStream {
 public:
  // Ends the transfer; nothing more is received. Destroying the body closes it too.
  virtual void close() = 0;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_BODY_H_
