// The head of a response, taken line by line as it arrives: informational (1xx) heads are passed
// over, and of the final head the client keeps what it acts on.
#ifndef ISSUE_REPORT_NET_RESPONSE_HEAD_H_
#define ISSUE_REPORT_NET_RESPONSE_HEAD_H_

#include <string>
#include <string_view>

#include "net/content_length.h"

namespace net {

class ResponseHead {
 public:
  // Takes one line of the head, its line end removed. Returns false when the final head has
  // ended and frames no body that could be read: fault() says why.
  bool take(std::string_view line);

  // Whether the final head has ended without a fault.
  bool complete() const { return complete_; }
  // Why the head frames no body, or null.
  const char* fault() const { return content_length_.fault(); }

  // The status code of the latest status line; 0 before one has come or when it has none.
  int status() const { return status_; }
  // The status text: as sent over HTTP/1.x; the code and its standard phrase otherwise, since
  // HTTP/2 carries no reason phrase.
  std::string statusText() const;
  // The Location field, blanks trimmed; empty when there is none.
  const std::string& location() const { return location_; }
  // Whether Content-Encoding names gzip, in any letter case.
  bool gzip() const { return gzip_; }

 private:
  void beginHead(std::string_view status_line);
  void takeField(std::string_view line);
  bool endHead();

  std::string status_line_;
  int status_ = 0;
  std::string location_;
  bool gzip_ = false;
  ContentLength content_length_;
  bool complete_ = false;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_RESPONSE_HEAD_H_
