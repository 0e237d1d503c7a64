// The head of a response, taken line by line as it arrives: informational (1xx) heads are passed
// over, and of the final head the client keeps what it acts on.
#ifndef ISSUE_REPORT_NET_RESPONSE_HEAD_H_
#define ISSUE_REPORT_NET_RESPONSE_HEAD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/content_length.h"

namespace net {

// A status line whose code is not three digits, from 100 on, followed by a blank or the end of
// the line; whatever the transport says of a status line it refuses reads the same.
inline constexpr const char* kBadStatusLine = "the response's status line is malformed";
// A Transfer-Encoding that frames the body by other codings than chunked alone, which we never
// asked for.
inline constexpr const char* kBadTransferEncoding =
    "the response's Transfer-Encoding is other than chunked";

class ResponseHead {
 public:
  // Takes one line of the head, its line end removed. Returns false at a malformed status line,
  // and when the final head has ended and frames no body that could be read: fault() says why.
  bool take(std::string_view line);

  // Whether the final head has ended without a fault.
  bool complete() const { return complete_; }
  // Why the head is refused, or null.
  const char* fault() const { return fault_; }

  // The status code of the latest status line; 0 before one has come or when it has none.
  int status() const { return status_; }
  // The status text: as sent over HTTP/1.x; the code and its standard phrase otherwise, since
  // HTTP/2 carries no reason phrase.
  std::string statusText() const;
  // The Location field, blanks trimmed; empty when there is none.
  const std::string& location() const { return location_; }
  // Whether Content-Encoding names gzip, in any letter case.
  bool gzip() const { return gzip_; }
  // Whether the body comes in chunks (Transfer-Encoding: chunked).
  bool chunked() const { return chunked_; }
  // The length of the body as Content-Length gives it, unless the body comes in chunks.
  std::optional<std::uint64_t> declaredLength() const;

 private:
  bool beginHead(std::string_view status_line);
  void takeField(std::string_view line);
  bool endHead();
  bool takeTransferEncoding();

  std::string status_line_;
  int status_ = 0;
  std::string location_;
  bool gzip_ = false;
  ContentLength content_length_;
  std::optional<std::string> transfer_encoding_;  // the values of its fields, joined by commas
  bool chunked_ = false;
  bool complete_ = false;
  const char* fault_ = nullptr;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_RESPONSE_HEAD_H_
