/*
 * Pins down the sentence that failureCause picks for a failed transfer, and the names that
 * http2ErrorName gives to error codes. Tables of rows drive three of the tests: each builds a
 * TransferEnd, passes it to failureCause and looks at the returned string. The first table follows
 * the choice by kind and stage, the marker table crosses every kind with every stage, and the last
 * one feeds two wordings of a failure and expects one cause. The tests share no changing state, so
 * they can run in any order.
 */
#include "net/failure_cause.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Kind = TransferEnd::Kind;
using Stage = TransferEnd::Stage;

struct CauseCase {
  // Only labels a failed row through SCOPED_TRACE; it takes no part in the check.
  std::string_view name;
  // Rows name just the fields that matter, and the rest keep the defaults of TransferEnd: a row
  // without a stage is at kConnecting. Designated initializers must follow the order in which the
  // fields are declared, so reordering TransferEnd stops these rows from compiling.
  TransferEnd end;
  std::string_view want;
};

// The constants of the implementation sit in its unnamed namespace, out of reach here, so the
// words are spelled out again. A change of wording there has to be made here too.
constexpr std::string_view kHeadCut = "the response ended before its head was complete";
// Expected for kOutOfMemory before the body. At Stage::kBody the same kind reads "out of memory",
// since by then the head is whole and can't be what outgrew its buffer.
constexpr std::string_view kHeadTooLarge =
    "the response head is larger than 100 KiB, or memory ran out";
// Only the closing "(err 8)" is read. The name in the cause comes from entry 8 of the table of
// names, not from the word CANCEL in this text.
constexpr std::string_view kResetWithCancel =
    "HTTP/2 stream 1 was not closed cleanly: CANCEL (err 8)";
// Serves on both sides of the head: at kHead the code is dropped and the cause is kHeadCut, while
// at kBody the code 1 is named as PROTOCOL_ERROR.
constexpr std::string_view kResetWithProtocolError =
    "HTTP/2 stream 1 was not closed cleanly: PROTOCOL_ERROR (err 1)";

// The rows follow the order of choice in failureCause: its own cause wins, then the kinds that
// read alike at whatever stage, then the stage. That is why kBadStatusLine has words of its own at
// kHead, yet while connecting gives only the generic text with its code.
TEST(FailureCause, Table) {
  // Byte counts decide the words for a cut body. With 6 of 100 bytes received, 94 are missing and
  // the cause says so; with 100 of 100 the body isn't short, so the cause falls back to what the
  // framing tells. The length 2147483648 is one more than a signed 32-bit integer holds, so a
  // count narrowed on the way would show.
  const CauseCase cases[] = {
      {"our own cause first",
       {.kind = Kind::kCutShort,
        .own_cause = "TLS handshake timed out after 10 seconds",
        .detail = "detail"},
       "TLS handshake timed out after 10 seconds"},
      // Before the head is whole.
      {"cut before the head", {.kind = Kind::kCutShort, .stage = Stage::kHead}, kHeadCut},
      {"nothing wrong, yet no head", {.kind = Kind::kNoError, .stage = Stage::kHead}, kHeadCut},
      {"a stream reset before the head",
       {.kind = Kind::kStreamReset, .stage = Stage::kHead, .detail = kResetWithProtocolError},
       kHeadCut},
      {"a refused status line",
       {.kind = Kind::kBadStatusLine, .stage = Stage::kHead},
       "the response's status line is malformed"},
      {"a refused Transfer-Encoding",
       {.kind = Kind::kBadTransferEncoding, .stage = Stage::kHead},
       "the response's Transfer-Encoding is other than chunked"},
      {"http/1.1, a refused header line",
       {.kind = Kind::kBadHead, .stage = Stage::kHead, .http1 = true},
       "the response head has a line that is not a header field"},
      {"h2, a refused head", {.kind = Kind::kBadHead, .stage = Stage::kHead}, kHeadCut},
      {"out of room for the head",
       {.kind = Kind::kOutOfMemory, .stage = Stage::kHead},
       kHeadTooLarge},
      {"another code before the head",
       {.kind = Kind::kOther, .stage = Stage::kHead, .code = 99},
       "the request failed while waiting for the response head (error 99)"},
      // Once the head is whole.
      {"cut short of the length",
       {.kind = Kind::kCutShort, .stage = Stage::kBody, .declared_length = 100, .received = 6},
       "the response ended 94 bytes short of its Content-Length of 100"},
      {"cut with nothing of a long body",
       {.kind = Kind::kCutShort, .stage = Stage::kBody, .declared_length = 2147483648},
       "the response ended 2147483648 bytes short of its Content-Length of 2147483648"},
      {"cut with the whole length come",
       {.kind = Kind::kCutShort, .stage = Stage::kBody, .declared_length = 100, .received = 100},
       "the response ended before the end of its body"},
      {"cut before the last chunk",
       {.kind = Kind::kCutShort, .stage = Stage::kBody, .received = 60, .chunks_unended = true},
       "the response ended before its last chunk"},
      {"nothing wrong, yet no last chunk",
       {.kind = Kind::kNoError, .stage = Stage::kBody, .chunks_unended = true},
       "the response ended before its last chunk"},
      {"cut without a length",
       {.kind = Kind::kCutShort, .stage = Stage::kBody, .received = 60},
       "the response ended before the end of its body"},
      {"a stream reset short of the length",
       {.kind = Kind::kStreamReset,
        .stage = Stage::kBody,
        .declared_length = 285,
        .received = 60,
        .detail = kResetWithCancel},
       "the HTTP/2 stream was reset with CANCEL after 60 of the 285 bytes of its Content-Length"},
      {"a stream reset without a length",
       {.kind = Kind::kStreamReset,
        .stage = Stage::kBody,
        .received = 60,
        .detail = kResetWithProtocolError},
       "the HTTP/2 stream was reset with PROTOCOL_ERROR"},
      {"a stream reset with a code that has no name",
       {.kind = Kind::kStreamReset, .stage = Stage::kBody, .detail = "stream 1 reset (err 31)"},
       "the HTTP/2 stream was reset with error code 31"},
      {"a stream reset, its code untold",
       {.kind = Kind::kStreamReset, .stage = Stage::kBody, .declared_length = 100, .received = 100},
       "the HTTP/2 stream was reset"},
      {"out of memory in the body",
       {.kind = Kind::kOutOfMemory, .stage = Stage::kBody},
       "out of memory"},
      {"another code in the body",
       {.kind = Kind::kOther, .stage = Stage::kBody, .code = 61},
       "the request failed while receiving the response body (error 61)"},
      // At any stage.
      {"another code while connecting",
       {.kind = Kind::kBadStatusLine, .code = 1},
       "the request failed while connecting (error 1)"},
      {"a name that does not resolve",
       {.kind = Kind::kNameLookup, .host = "x.example"},
       "could not resolve the host name x.example"},
      {"a proxy name that does not resolve",
       {.kind = Kind::kProxyLookup},
       "could not resolve the proxy's host name"},
      {"a proxy that refuses the tunnel",
       {.kind = Kind::kProxyRefused, .proxy_status = 403},
       "the proxy refused the tunnel with status 403"},
      {"a proxy that fails otherwise",
       {.kind = Kind::kProxyRefused},
       "the connection through the proxy failed"},
      {"roots that cannot be read",
       {.kind = Kind::kRootsUnreadable},
       "could not read the trusted root certificates"},
      {"the transport's own time limit",
       {.kind = Kind::kTimedOut, .stage = Stage::kHead},
       "the request timed out"},
  };
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The whole text is
    // compared, so a stray space or a missing number fails too.
    EXPECT_EQ(failureCause(c.end), c.want);
  }
}

// The table holds 14 names found by index. Codes 0 and 13 are its ends, 6 would shift if an
// earlier name were lost or added, and 14 is the first code past the end, which must give the
// number instead of reading beyond the array.
TEST(FailureCause, Http2ErrorNames) {
  EXPECT_EQ(http2ErrorName(0), "NO_ERROR");
  EXPECT_EQ(http2ErrorName(6), "FRAME_SIZE_ERROR");
  EXPECT_EQ(http2ErrorName(13), "HTTP_1_1_REQUIRED");
  EXPECT_EQ(http2ErrorName(14), "error code 14");
}

// Whatever the transport's words hold, and at whatever stage, no cause passes on the name of a
// library, its version or its internals. Each row holds one marker, in words that a handshake's
// cause would pass on were it not for that marker.
TEST(FailureCause, NoLibraryWordsAtAnyKindOrStage) {
  struct MarkerCase {
    std::string_view marker, detail;
  };
  // No detail holds a second marker of the list, so dropping one from namesALibrary makes its own
  // row fail at kHandshake, where "libcurl gave up" would then follow "TLS handshake failed: ".
  constexpr MarkerCase kCases[] = {
      {"OpenSSL", "OpenSSL gave up"}, {"SSL_", "SSL_read gave up"},
      {"curl", "libcurl gave up"},    {"nghttp2", "nghttp2 session gave up"},
      {"[", "[HTTP2] gave up"},       {"()", "recv() gave up"},
  };
  for (const MarkerCase& c : kCases) {
    // Relies on the enumerators counting up from 0 without gaps and on kOther being the last. A
    // kind added after kOther would be passed over here without a word.
    for (int kind = 0; kind <= static_cast<int>(Kind::kOther); ++kind) {
      // kBody has to stay the last stage for the same reason. With 16 kinds, 3 stages and 6
      // markers this makes 288 calls.
      for (int stage = 0; stage <= static_cast<int>(Stage::kBody); ++stage) {
        // own_cause stays empty on purpose: failureCause returns a filled one at once, and the
        // detail would never be looked at.
        const TransferEnd end{.kind = static_cast<Kind>(kind),
                              .stage = static_cast<Stage>(stage),
                              .detail = c.detail};
        const std::string cause = failureCause(end);
        SCOPED_TRACE(cause);
        // An empty cause would pass the search for the marker below, so it is ruled out first.
        EXPECT_FALSE(cause.empty());
        EXPECT_EQ(cause.find(c.marker), std::string::npos) << c.marker;
      }
    }
  }
}

// One cause whichever version of the transport words the failure: each row gives the words of
// an older and of a newer one.
struct WordingCase {
  std::string_view name;
  Kind kind;
  // Rows are filled by position, and these three share a type, so swapping two of them still
  // compiles.
  std::string_view older, newer, want;
  // Stands last and has a default so that rows about connecting can leave it off. Resets need
  // kBody, the one stage at which their code reaches the cause.
  Stage stage = Stage::kConnecting;
};

TEST(FailureCause, SameWhateverTheTransportsWords) {
  // The reset rows near the end cover codes that must be left out: no closing parenthesis, "0x8",
  // no digits, and 4294967296, one above the largest 32-bit value. None may be cut down to some
  // other code and named.
  constexpr WordingCase kCases[] = {
      {"no connection", Kind::kNoConnection,
       "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server",
       "Failed to connect to 127.0.0.1 port 9 after 12 ms: Could not connect to server",
       "could not connect to 127.0.0.1 port 9"},
      {"no connection, no particulars", Kind::kNoConnection, "", "Could not connect",
       "could not connect to the server"},
      {"the server closes during the handshake", Kind::kHandshake,
       "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to api.github.com:443 ",
       "TLS connect error: error:0A000126:SSL routines::unexpected eof while reading",
       "TLS handshake failed: the server closed the connection"},
      {"the server refuses TLS 1.2 and 1.3", Kind::kHandshake,
       "OpenSSL/3.0.19: error:0A00042E:SSL routines::tlsv1 alert protocol version",
       "TLS connect error: error:0A00042E:SSL routines::tlsv1 alert protocol version",
       "TLS handshake failed: the server offers no TLS version from 1.2 on"},
      {"the server answers with an old version", Kind::kHandshake,
       "error:0A000102:SSL routines::unsupported protocol",
       "TLS connect error: error:0A000102:SSL routines::unsupported protocol",
       "TLS handshake failed: the server offers no TLS version from 1.2 on"},
      {"another reason of the TLS library", Kind::kHandshake,
       "error:0A00010B:SSL routines::wrong version number",
       "TLS connect error: error:0A00010B:SSL routines::wrong version number",
       "TLS handshake failed: wrong version number"},
      {"a failed call on the connection", Kind::kHandshake,
       "OpenSSL SSL_connect: Connection reset by peer in connection to api.github.com:443 ",
       "OpenSSL SSL_connect: Connection reset by peer in connection to api.github.com:443 ",
       "TLS handshake failed: Connection reset by peer"},
      {"a certificate for other names", Kind::kCertificate,
       "SSL: no alternative certificate subject name matches target host name 'api.github.com'",
       "SSL: no alternative certificate subject name matches target hostname 'api.github.com'",
       "the server's certificate is not for api.github.com"},
      {"a certificate with another common name", Kind::kCertificate,
       "SSL: certificate subject name 'wrong.example' does not match target host name 'x.test'",
       "SSL: certificate subject name 'wrong.example' does not match target hostname 'x.test'",
       "the server's certificate is not for x.test"},
      {"a certificate that does not verify", Kind::kCertificate,
       "SSL certificate problem: certificate has expired",
       "SSL certificate problem: certificate has expired",
       "the server's certificate is not trusted: certificate has expired"},
      {"a certificate refused in other words", Kind::kCertificate,
       "SSL certificate verification failed", "SSL certificate verification failed",
       "the server's certificate is not trusted"},
      {"a handshake failure in words of no known form", Kind::kHandshake,
       "OpenSSL/3.0.19: SSL_read failed", "TLS connect error: OpenSSL/3.5.7 gave up",
       "TLS handshake failed"},
      // curl 7.88.1 and 8.14.1 word a reset alike.
      {"a reset stream's error code", Kind::kStreamReset, kResetWithCancel, kResetWithCancel,
       "the HTTP/2 stream was reset with CANCEL", Stage::kBody},
      {"the last code in the words", Kind::kStreamReset, "stream 3 (err 1) reset (err 8)",
       kResetWithCancel, "the HTTP/2 stream was reset with CANCEL", Stage::kBody},
      {"a reset stream's code that cannot be read", Kind::kStreamReset,
       "HTTP/2 stream 1 was not closed cleanly: CANCEL (err 8.", "stream 1 reset (err 0x8)",
       "the HTTP/2 stream was reset", Stage::kBody},
      {"a reset stream's code beyond 32 bits", Kind::kStreamReset,
       "stream 1 reset (err 4294967296)", "stream 1 reset (err )", "the HTTP/2 stream was reset",
       Stage::kBody},
  };
  for (const WordingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string_view detail : {c.older, c.newer}) {
      // The row's name is the same for both wordings, so the detail is printed to tell which of
      // them failed.
      EXPECT_EQ(failureCause({.kind = c.kind, .stage = c.stage, .detail = detail}), c.want)
          << detail;
    }
  }
}

}  // namespace
}  // namespace net
