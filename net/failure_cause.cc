#include "net/failure_cause.h"

#include <array>
#include <utility>

namespace net {
namespace {

// A response that ends before its head is whole reaches the transport as an empty reply, or
// over HTTP/2 also as a stream not closed cleanly (the server closed it, or the HTTP/2 layer
// refused the head: a field too large, say); what the user needs to know is that no whole head
// came.
constexpr std::string_view kHeadCut = "the response ended before its head was complete";
// The transport keeps a response head in a buffer of at most 100 KiB and reports a head beyond
// it as running out of memory (or, in newer versions, as a value grown too large, in words that
// vary): say which of the two it may be.
constexpr std::string_view kHeadTooLarge =
    "the response head is larger than 100 KiB, or memory ran out";
constexpr std::string_view kNoResponse = "the server sent no response";

// Connections, handshakes and certificates: the transport's words for these differ from one
// version of it to the next, so the cause is ours, with the particulars taken from its words.
constexpr std::string_view kNoConnection = "could not connect to ";
constexpr std::string_view kHandshakeFailed = "TLS handshake failed: ";
constexpr std::string_view kServerClosed = "the server closed the connection";
constexpr std::string_view kOldProtocol = "the server offers no TLS version from 1.2 on";
constexpr std::string_view kNotForHost = "the server's certificate is not for ";
constexpr std::string_view kNotTrusted = "the server's certificate is not trusted: ";

// The TLS library's reasons that have words of our own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kHandshakeReasons = {{
    {"SSL_ERROR_SYSCALL", kServerClosed},
    {"unexpected eof while reading", kServerClosed},
    {"unsupported protocol", kOldProtocol},
    {"tlsv1 alert protocol version", kOldProtocol},
}};

// Returns what follows `marker` in `text` up to `end` (or to the end of the text); empty when the
// marker is missing.
std::string_view between(std::string_view text, std::string_view marker, std::string_view end) {
  const std::size_t begin = text.find(marker);
  if (begin == std::string_view::npos) return {};
  text.remove_prefix(begin + marker.size());
  return text.substr(0, text.find(end));
}

// "Failed to connect to HOST port N after T ms: ..." names where the connection was to go.
std::string noConnection(std::string_view detail) {
  const std::string_view where = between(detail, "Failed to connect to ", " after ");
  if (where.empty()) return std::string(kNoConnection) + "the server";
  return std::string(kNoConnection) + std::string(where);
}

// The reason of a TLS library error ("error:0A000126:SSL routines::unexpected eof while
// reading" gives its last part), or of a failed call on the connection ("SSL_connect:
// SSL_ERROR_SYSCALL in connection to HOST:PORT" is the server closing it).
std::string handshakeFailed(std::string_view detail) {
  std::string_view reason = between(detail, "SSL_connect: ", " in connection to ");
  if (reason.empty()) reason = detail;
  if (const std::size_t code = reason.find("error:"); code != std::string_view::npos) {
    reason.remove_prefix(code);
    reason.remove_prefix(reason.rfind(':') + 1);
  }
  for (const auto& [theirs, ours] : kHandshakeReasons) {
    if (reason == theirs) reason = ours;
  }
  return std::string(kHandshakeFailed) + std::string(reason);
}

// A certificate for another name ("... matches target host name 'NAME'", or "hostname" in newer
// words), or one that does not verify ("SSL certificate problem: REASON").
std::string certificateRefused(std::string_view detail) {
  if (const std::string_view reason = between(detail, "certificate problem: ", "\n");
      !reason.empty()) {
    return std::string(kNotTrusted) + std::string(reason);
  }
  if (detail.find("does not match") != std::string_view::npos ||
      detail.find("no alternative certificate subject name") != std::string_view::npos) {
    const std::size_t last = detail.rfind('\'');
    const std::size_t first = last == 0 || last == std::string_view::npos
                                  ? std::string_view::npos
                                  : detail.rfind('\'', last - 1);
    if (first != std::string_view::npos) {
      return std::string(kNotForHost) + std::string(detail.substr(first + 1, last - first - 1));
    }
  }
  return std::string(detail);
}

}  // namespace

std::string failureCause(const TransferEnd& end) {
  using Kind = TransferEnd::Kind;
  if (!end.own_cause.empty()) return std::string(end.own_cause);
  if (end.kind == Kind::kCutShort && !end.head_complete) return std::string(kHeadCut);
  if (end.kind == Kind::kNoConnection) return noConnection(end.detail);
  if (end.kind == Kind::kHandshake && !end.detail.empty()) return handshakeFailed(end.detail);
  if (end.kind == Kind::kCertificate && !end.detail.empty()) return certificateRefused(end.detail);
  if (end.kind == Kind::kOutOfMemory && !end.head_complete) return std::string(kHeadTooLarge);
  if (!end.detail.empty()) return std::string(end.detail);
  if (end.kind != Kind::kNoError) return std::string(end.summary);
  return std::string(kNoResponse);
}

}  // namespace net
