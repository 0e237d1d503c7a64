/*
 * Feeds hand-built TransferEnd values to failureCause and compares the words that come back. The
 * first table pins which source of words wins: the client's own cause, a fixed sentence, the
 * transport's detail or its summary. The second table gives two wordings of one failure and
 * expects the same cause from both. Both loops use EXPECT, so a row that fails does not hide the
 * rows after it.
 */
#include "net/failure_cause.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Kind = TransferEnd::Kind;

// The views here and inside `end` point at string literals, which outlive the table. A temporary
// std::string in a row would leave them dangling.
struct CauseCase {
  std::string_view name;
  // Rows fill this by position: kind, own cause, whether the head is complete, detail, summary.
  // The last two have the same type, so the compiler does not notice when they are swapped.
  TransferEnd end;
  std::string_view want;
};

// Expected although the row's detail reads "Empty reply from server": before the head is complete
// these words win, and after it the same kind of failure yields the detail.
constexpr std::string_view kHeadCut = "the response ended before its head was complete";

TEST(FailureCause, Table) {
  // Rows that share a kind differ in the part that decides. For kOutOfMemory without a whole head,
  // an empty detail and "Too large response headers" both give the 100 KiB sentence; with the head
  // complete and no detail, the summary "Out of memory" comes through.
  const CauseCase cases[] = {
      {"our own cause first",
       {Kind::kCutShort, "TLS handshake timed out after 10 seconds", false, "detail", "summary"},
       "TLS handshake timed out after 10 seconds"},
      {"cut before the head, over the transport's words",
       {Kind::kCutShort, "", false, "Empty reply from server", "summary"},
       kHeadCut},
      {"cut after the head: the transport's words",
       {Kind::kCutShort, "", true, "transfer closed with 12 bytes remaining", "summary"},
       "transfer closed with 12 bytes remaining"},
      {"the detail over the summary",
       {Kind::kOther, "", false, "Could not resolve host: x.example", "Couldn't resolve host name"},
       "Could not resolve host: x.example"},
      {"the summary without a detail",
       {Kind::kOther, "", true, "", "Failure when receiving data"},
       "Failure when receiving data"},
      {"out of room for the head",
       {Kind::kOutOfMemory, "", false, "", "Out of memory"},
       "the response head is larger than 100 KiB, or memory ran out"},
      {"out of room for the head, in the transport's words",
       {Kind::kOutOfMemory, "", false, "Too large response headers", "summary"},
       "the response head is larger than 100 KiB, or memory ran out"},
      {"out of memory after the head",
       {Kind::kOutOfMemory, "", true, "", "Out of memory"},
       "Out of memory"},
      {"nothing wrong, yet no head",
       {Kind::kNoError, "", false, "", ""},
       "the server sent no response"},
  };
  for (const CauseCase& c : cases) {
    // Names the row in a failure's report, which would otherwise show just the two strings.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureCause(c.end), c.want);
  }
}

// One cause whichever version of the transport words the failure: each row gives the words of
// an older and of a newer one.
struct WordingCase {
  std::string_view name;
  Kind kind;
  // The two wordings may be equal, where a row has no variant to offer. The single `want` is what
  // ties them together.
  std::string_view older, newer, want;
};

TEST(FailureCause, SameWhateverTheTransportsWords) {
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
       "SSL certificate verification failed"},
  };
  for (const WordingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string_view detail : {c.older, c.newer}) {
      // The literal "summary" is expected in no row, so a cause that fell back to it would show at
      // once. The detail is printed because the trace names the row but not which of its two
      // wordings failed.
      EXPECT_EQ(failureCause({c.kind, "", false, detail, "summary"}), c.want) << detail;
    }
  }
}

}  // namespace
}  // namespace net
