#include "net/connect_deadlines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace net {
namespace {

using Clock = ConnectDeadlines::Clock;
using std::chrono::seconds;

constexpr const char* kConnect = "connection timed out after 30 seconds";
constexpr const char* kHandshake = "TLS handshake timed out after 10 seconds";

// One look at the watch: `at` seconds after the start, connected or not.
struct Look {
  int at;
  bool connected;
};

struct DeadlineCase {
  const char* name;
  std::optional<int> handshake_at;  // seconds after the start, when a handshake begins
  Look look;
  const char* want;  // null: no limit has passed
};

TEST(ConnectDeadlines, Table) {
  const DeadlineCase cases[] = {
      {"connecting, within the limit", std::nullopt, {30, false}, nullptr},
      {"connecting, beyond it", std::nullopt, {31, false}, kConnect},
      {"connected late: no handshake yet", std::nullopt, {29, true}, nullptr},
      {"a proxy slow to answer CONNECT", std::nullopt, {300, true}, nullptr},
      {"handshake within its limit", 100, {110, true}, nullptr},
      {"handshake beyond it", 100, {111, true}, kHandshake},
  };
  const Clock::time_point start{};
  for (const DeadlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectDeadlines deadlines(start);
    if (c.look.connected) {
      EXPECT_EQ(deadlines.expired(start + seconds(1), true), nullptr);  // connected at once
    }
    if (c.handshake_at) deadlines.handshakeBegins(start + seconds(*c.handshake_at));
    const char* got = deadlines.expired(start + seconds(c.look.at), c.look.connected);
    EXPECT_EQ(std::string(got ? got : "none"), std::string(c.want ? c.want : "none"));
  }
}

TEST(ConnectDeadlines, ConnectingCountsOnceConnected) {
  // A connection that stands keeps its moment even if the socket is later seen otherwise.
  const Clock::time_point start{};
  ConnectDeadlines deadlines(start);
  EXPECT_EQ(deadlines.expired(start + seconds(20), true), nullptr);
  EXPECT_EQ(deadlines.expired(start + seconds(40), false), nullptr);
}

}  // namespace
}  // namespace net
