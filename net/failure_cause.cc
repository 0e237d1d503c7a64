#include "net/failure_cause.h"

namespace net {
namespace {

// A response that ends before its head is whole reaches the transport as an empty reply, or
// over HTTP/2 also as a stream not closed cleanly (the server closed it, or the HTTP/2 layer
// refused the head: a field too large, say); what the user needs to know is that no whole head
// came.
constexpr std::string_view kHeadCut = "the response ended before its head was complete";
// The transport keeps a response head in a buffer of at most 100 KiB and reports a head beyond
// it as running out of memory, without a word of its own: say which of the two it may be.
constexpr std::string_view kHeadTooLarge =
    "the response head is larger than 100 KiB, or memory ran out";
constexpr std::string_view kNoResponse = "the server sent no response";

}  // namespace

std::string failureCause(const TransferEnd& end) {
  using Kind = TransferEnd::Kind;
  if (!end.own_cause.empty()) return std::string(end.own_cause);
  if (end.kind == Kind::kCutShort && !end.head_complete) return std::string(kHeadCut);
  if (!end.detail.empty()) return std::string(end.detail);
  if (end.kind == Kind::kOutOfMemory && !end.head_complete) return std::string(kHeadTooLarge);
  if (end.kind != Kind::kNoError) return std::string(end.summary);
  return std::string(kNoResponse);
}

}  // namespace net
