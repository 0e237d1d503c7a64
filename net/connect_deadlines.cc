/*
 * Remembers the first moment a connection is seen; from then on only the handshake, if one has
 * begun, is held to a limit.
 */
#include "net/connect_deadlines.h"

namespace net {
namespace {

constexpr auto kConnectLimit = std::chrono::seconds(30);
constexpr auto kHandshakeLimit = std::chrono::seconds(10);

}  // namespace

const char* ConnectDeadlines::expired(Clock::time_point now, bool connected) {
  // Runs before the limit is checked, so a connection first seen at 40 seconds still passes.
  if (!connected_at_ && connected) connected_at_ = now;
  if (!connected_at_) {
    return now - start_ > kConnectLimit ? "connection timed out after 30 seconds" : nullptr;
  }
  return handshake_began_at_ && now - *handshake_began_at_ > kHandshakeLimit
             ? "TLS handshake timed out after 10 seconds"
             : nullptr;
}

}  // namespace net
