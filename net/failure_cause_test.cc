#include "net/failure_cause.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Kind = TransferEnd::Kind;

struct CauseCase {
  std::string_view name;
  TransferEnd end;
  std::string_view want;
};

constexpr std::string_view kHeadCut = "the response ended before its head was complete";

TEST(FailureCause, Table) {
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
      {"out of memory after the head",
       {Kind::kOutOfMemory, "", true, "", "Out of memory"},
       "Out of memory"},
      {"nothing wrong, yet no head",
       {Kind::kNoError, "", false, "", ""},
       "the server sent no response"},
  };
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureCause(c.end), c.want);
  }
}

}  // namespace
}  // namespace net
