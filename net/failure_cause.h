// The words for a failed transfer: of all that went wrong, the one cause the user is told.
#ifndef ISSUE_REPORT_NET_FAILURE_CAUSE_H_
#define ISSUE_REPORT_NET_FAILURE_CAUSE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// How a transfer ended, in the terms that choose its cause: what the transport's result code
// says, what the head and the body framing say, and counts. Only the connection, handshake and
// certificate kinds take particulars from the transport's words (`detail`), and a reset stream
// its HTTP/2 error code; every other cause is ours whole.
struct TransferEnd {
  enum class Kind {
    kNoError,              // the transport saw nothing wrong
    kCutShort,             // the response or the connection ended early, or could not be read on
    kStreamReset,          // the HTTP/2 stream was reset
    kBadStatusLine,        // the transport refused the status line
    kBadHead,              // the transport refused another line of the head
    kBadTransferEncoding,  // the transport refused the Transfer-Encoding
    kOutOfMemory,          // the transport ran out of memory, or of room for the head
    kNameLookup,           // the server's name could not be resolved
    kProxyLookup,          // the proxy's name could not be resolved
    kProxyRefused,         // the proxy refused the tunnel or its handshake failed
    kNoConnection,         // no TCP connection could be made
    kHandshake,            // the TLS handshake failed, for another reason than the certificate
    kCertificate,          // the server's certificate was refused
    kRootsUnreadable,      // the trusted root certificates could not be read
    kTimedOut,             // the transport's own time limit
    kOther,
  };
  // How far the exchange had come.
  enum class Stage {
    kConnecting,  // no request sent yet
    kHead,        // the request sent, the final head not yet whole
    kBody,        // the final head whole
  };
  Kind kind = Kind::kNoError;
  Stage stage = Stage::kConnecting;
  int code = 0;                  // the transport's result code, named by a cause of no other kind
  std::string_view own_cause{};  // the client's own, where it ended the transfer itself
  bool http1 = false;            // whether the response came over HTTP/1.x, as far as known
  std::optional<std::uint64_t> declared_length{};  // the body's, by Content-Length
  std::uint64_t received = 0;                      // body bytes received, chunk framing aside
  bool chunks_unended = false;  // whether the body comes in chunks and its last one never came
  int proxy_status = 0;         // the status of a proxy's answer to CONNECT; 0 when none came
  std::string_view host{};      // the server's
  std::string_view detail{};    // the transport's words for this very failure; may be empty
};

// Returns the cause of the failure that `end` describes.
std::string failureCause(const TransferEnd& end);

// Returns the name of an HTTP/2 error code ("CANCEL"), or "error code N" for one that has none.
std::string http2ErrorName(std::uint32_t code);

}  // namespace net

#endif  // ISSUE_REPORT_NET_FAILURE_CAUSE_H_
