#include "net/failure_cause.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/error.h"
#include "net/response_head.h"

namespace net {
namespace {

// A response that ends before its head is whole reaches the transport as an empty reply, a
// stream or connection that ended, a GOAWAY, or over HTTP/2 also as a head that the HTTP/2
// layer refused (a field too large, a malformed frame); which of them a version of the
// transport reports varies, and what the user needs to know is that no whole head came.
constexpr std::string_view kHeadCut = "the response ended before its head was complete";
// The transport keeps a response head in a buffer of at most 100 KiB and reports a head beyond
// it as running out of memory (or, in newer versions, as a value grown too large, in words that
// vary): say which of the two it may be.
constexpr std::string_view kHeadTooLarge =
    "the response head is larger than 100 KiB, or memory ran out";
using base::kOutOfMemory;
constexpr std::string_view kBadHead = "the response head has a line that is not a header field";
constexpr std::string_view kTimedOut = "the request timed out";

// A body that ended early, by what its framing tells of it.
constexpr std::string_view kEnded = "the response ended";
constexpr std::string_view kBeforeLastChunk = "the response ended before its last chunk";
constexpr std::string_view kBeforeBodyEnd = "the response ended before the end of its body";
constexpr std::string_view kStreamReset = "the HTTP/2 stream was reset";

constexpr std::string_view kNameLookup = "could not resolve the host name ";
constexpr std::string_view kProxyLookup = "could not resolve the proxy's host name";
constexpr std::string_view kProxyRefused = "the proxy refused the tunnel";
constexpr std::string_view kProxyFailed = "the connection through the proxy failed";
constexpr std::string_view kRootsUnreadable = "could not read the trusted root certificates";

// The names of the HTTP/2 error codes, by their value.
constexpr std::array<std::string_view, 14> kHttp2Errors = {
    "NO_ERROR",
    "PROTOCOL_ERROR",
    "INTERNAL_ERROR",
    "FLOW_CONTROL_ERROR",
    "SETTINGS_TIMEOUT",
    "STREAM_CLOSED",
    "FRAME_SIZE_ERROR",
    "REFUSED_STREAM",
    "CANCEL",
    "COMPRESSION_ERROR",
    "CONNECT_ERROR",
    "ENHANCE_YOUR_CALM",
    "INADEQUATE_SECURITY",
    "HTTP_1_1_REQUIRED",
};

// Connections, handshakes and certificates: the transport's words for these differ from one
// version of it to the next, so the cause is ours, with the particulars taken from its words.
constexpr std::string_view kNoConnection = "could not connect to ";
constexpr std::string_view kHandshakeFailed = "TLS handshake failed";
constexpr std::string_view kServerClosed = "the server closed the connection";
constexpr std::string_view kOldProtocol = "the server offers no TLS version from 1.2 on";
constexpr std::string_view kNotForHost = "the server's certificate is not for ";
constexpr std::string_view kNotTrusted = "the server's certificate is not trusted";

// The TLS library's reasons that have words of our own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kHandshakeReasons = {{
    {"SSL_ERROR_SYSCALL", kServerClosed},
    {"unexpected eof while reading", kServerClosed},
    {"unsupported protocol", kOldProtocol},
    {"tlsv1 alert protocol version", kOldProtocol},
}};

// Returns whether `text` names a library, one of its versions or its internals, which a cause
// of ours never passes on.
bool namesALibrary(std::string_view text) {
  constexpr std::array<std::string_view, 6> kMarkers = {"OpenSSL", "SSL_", "curl",
                                                        "nghttp2", "[",    "()"};
  return std::any_of(kMarkers.begin(), kMarkers.end(), [text](std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
  });
}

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
  if (reason.empty() || namesALibrary(reason)) return std::string(kHandshakeFailed);
  return std::string(kHandshakeFailed) + ": " + std::string(reason);
}

// A certificate for another name ("... matches target host name 'NAME'", or "hostname" in newer
// words), or one that does not verify ("SSL certificate problem: REASON").
std::string certificateRefused(std::string_view detail) {
  if (const std::string_view reason = between(detail, "certificate problem: ", "\n");
      !reason.empty()) {
    return std::string(kNotTrusted) + ": " + std::string(reason);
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
  return std::string(kNotTrusted);
}

// Returns the HTTP/2 error code of a reset stream. The transport has no call that gives it: it is
// the number that older and newer versions alike put last in their words for the reset
// ("... (err 8)"), read as a number and nothing more.
std::optional<std::uint32_t> http2ErrorOf(std::string_view detail) {
  constexpr std::string_view kMarker = "(err ";
  const std::size_t at = detail.rfind(kMarker);
  if (at == std::string_view::npos || !detail.ends_with(")")) return std::nullopt;
  const std::string_view digits =
      detail.substr(at + kMarker.size(), detail.size() - 1 - at - kMarker.size());
  const std::optional<std::uint64_t> code =
      base::decimalValue(digits, std::numeric_limits<std::uint32_t>::max());
  if (!code) return std::nullopt;
  return static_cast<std::uint32_t>(*code);
}

// Whether the body has a Content-Length that it fell short of.
bool fellShort(const TransferEnd& end) {
  return end.declared_length && end.received < *end.declared_length;
}

// A body that stopped coming before its framing said it would end.
std::string bodyCut(const TransferEnd& end) {
  if (!fellShort(end)) {
    return std::string(end.chunks_unended ? kBeforeLastChunk : kBeforeBodyEnd);
  }
  std::string cause(kEnded);
  cause.append(" ")
      .append(std::to_string(*end.declared_length - end.received))
      .append(" bytes short of its Content-Length of ")
      .append(std::to_string(*end.declared_length));
  return cause;
}

// A reset says how far the body had come, not what was missing: a reset for DATA beyond the
// Content-Length comes when less than it has been handed over.
std::string streamReset(const TransferEnd& end) {
  std::string cause(kStreamReset);
  if (const std::optional<std::uint32_t> code = http2ErrorOf(end.detail)) {
    cause.append(" with ").append(http2ErrorName(*code));
  }
  if (fellShort(end)) {
    cause.append(" after ")
        .append(std::to_string(end.received))
        .append(" of the ")
        .append(std::to_string(*end.declared_length))
        .append(" bytes of its Content-Length");
  }
  return cause;
}

// A failure with no words of its own, named by the stage it broke off and the transport's code.
std::string generic(const TransferEnd& end) {
  constexpr std::array<std::string_view, 3> kStages = {
      "the request failed while connecting",
      "the request failed while waiting for the response head",
      "the request failed while receiving the response body",
  };
  return std::string(kStages.at(static_cast<std::size_t>(end.stage))) + " (error " +
         std::to_string(end.code) + ")";
}

// Before the final head is whole, a malformed head reads the same however the transport refused
// it. Over HTTP/2, where the transport does not always tell the version before the head, every
// refused head reads as one that never came whole.
std::string headFailure(const TransferEnd& end) {
  using Kind = TransferEnd::Kind;
  switch (end.kind) {
  case Kind::kBadStatusLine: return kBadStatusLine;
  case Kind::kBadTransferEncoding: return kBadTransferEncoding;
  case Kind::kBadHead: return std::string(end.http1 ? kBadHead : kHeadCut);
  case Kind::kNoError:
  case Kind::kCutShort:
  case Kind::kStreamReset: return std::string(kHeadCut);
  default: return generic(end);
  }
}

std::string bodyFailure(const TransferEnd& end) {
  using Kind = TransferEnd::Kind;
  switch (end.kind) {
  case Kind::kStreamReset: return streamReset(end);
  case Kind::kNoError:
  case Kind::kCutShort: return bodyCut(end);
  default: return generic(end);
  }
}

// Failures that name the same thing at whatever stage they come; null for the others.
std::optional<std::string> failureOfAnyStage(const TransferEnd& end) {
  using Kind = TransferEnd::Kind;
  switch (end.kind) {
  case Kind::kNoConnection: return noConnection(end.detail);
  case Kind::kHandshake: return handshakeFailed(end.detail);
  case Kind::kCertificate: return certificateRefused(end.detail);
  case Kind::kNameLookup: return std::string(kNameLookup) + std::string(end.host);
  case Kind::kProxyLookup: return std::string(kProxyLookup);
  case Kind::kProxyRefused:
    if (end.proxy_status == 0) return std::string(kProxyFailed);
    return std::string(kProxyRefused) + " with status " + std::to_string(end.proxy_status);
  case Kind::kRootsUnreadable: return std::string(kRootsUnreadable);
  case Kind::kTimedOut: return std::string(kTimedOut);
  case Kind::kOutOfMemory:
    return std::string(end.stage == TransferEnd::Stage::kBody ? kOutOfMemory : kHeadTooLarge);
  default: return std::nullopt;
  }
}

}  // namespace

std::string http2ErrorName(std::uint32_t code) {
  if (code < kHttp2Errors.size()) return std::string(kHttp2Errors.at(code));
  return "error code " + std::to_string(code);
}

std::string failureCause(const TransferEnd& end) {
  if (!end.own_cause.empty()) return std::string(end.own_cause);
  if (std::optional<std::string> cause = failureOfAnyStage(end)) return *std::move(cause);
  switch (end.stage) {
  case TransferEnd::Stage::kConnecting: return generic(end);
  case TransferEnd::Stage::kHead: return headFailure(end);
  case TransferEnd::Stage::kBody: return bodyFailure(end);
  }
  return generic(end);
}

}  // namespace net
