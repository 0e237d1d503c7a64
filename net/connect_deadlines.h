// The limits on setting up a connection: name lookup and TCP connection within 30 seconds of
// the start, and the TLS handshake within 10 seconds of its own start. Waiting for a proxy's
// answer to CONNECT, between the two, has no limit of its own.
#ifndef ISSUE_REPORT_NET_CONNECT_DEADLINES_H_
#define ISSUE_REPORT_NET_CONNECT_DEADLINES_H_

#include <chrono>
#include <optional>

namespace net {

class ConnectDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectDeadlines(Clock::time_point start) : start_(start) {}

  // Notes that a TLS handshake begins (the proxy's, or the server's through a tunnel).
  void handshakeBegins(Clock::time_point now) { handshake_began_at_ = now; }

  // Returns the cause when a limit has passed at `now`, or null. `connected` tells whether a TCP
  // connection stands; the first time it does counts as the moment of connecting.
  const char* expired(Clock::time_point now, bool connected);

 private:
  Clock::time_point start_;
  std::optional<Clock::time_point> connected_at_;
  std::optional<Clock::time_point> handshake_began_at_;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_CONNECT_DEADLINES_H_
