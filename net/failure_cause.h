// The words for a failed transfer: of all that went wrong, the one cause the user is told.
#ifndef ISSUE_REPORT_NET_FAILURE_CAUSE_H_
#define ISSUE_REPORT_NET_FAILURE_CAUSE_H_

#include <string>
#include <string_view>

namespace net {

// How a transfer ended, in the terms that choose its cause.
struct TransferEnd {
  enum class Kind {
    kNoError,       // the transport saw nothing wrong
    kCutShort,      // the response ended early: nothing came, or a stream was not closed cleanly
    kOutOfMemory,   // the transport ran out of memory, or of room for the head
    kNoConnection,  // no TCP connection could be made
    kHandshake,     // the TLS handshake failed, for another reason than the certificate
    kCertificate,   // the server's certificate was refused
    kOther,
  };
  Kind kind = Kind::kNoError;
  std::string_view own_cause;  // the client's own, where it ended the transfer itself
  bool head_complete = false;  // whether the final head had arrived whole
  std::string_view detail;     // the transport's words for this very failure; may be empty
  std::string_view summary;    // the transport's words for its kind of failure
};

// Returns the cause of the failure that `end` describes.
std::string failureCause(const TransferEnd& end);

}  // namespace net

#endif  // ISSUE_REPORT_NET_FAILURE_CAUSE_H_
