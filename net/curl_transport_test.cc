/*
 * Runs one real exchange over the loopback address, with a server thread that answers a single
 * connection. While the first body is open a second exchange must be refused, and that body must
 * still read to its end after its transport is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "net/transport.h"

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace net {
namespace {

#ifndef _WIN32
// A plain HTTP server on the loopback address that answers one request with `response`.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(std::string response) : response_(std::move(response)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The port is still zero here, so the system picks a free one, which getsockname then reads
    // back for url().
    EXPECT_EQ(::bind(listener_, generic, size), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    EXPECT_EQ(::getsockname(listener_, generic, &size), 0);
    port_ = ntohs(address.sin_port);
    // Started after listen, so a client that connects before the thread reaches accept waits in
    // the queue.
    thread_ = std::thread([this] { answerOne(); });
  }
  OneAnswerServer(const OneAnswerServer&) = delete;
  OneAnswerServer& operator=(const OneAnswerServer&) = delete;
  ~OneAnswerServer() {
    // Joined before the listener closes, because the thread still uses it; the join returns only
    // once a client has connected.
    thread_.join();
    ::close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  void answerOne() {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string request;
    char buffer[1024];
    // The request may arrive in pieces, so reading goes on to the blank line that ends its head; a
    // GET has no body to wait for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(::write(connection, response_.data(), response_.size()),
              static_cast<ssize_t>(response_.size()));
    ::close(connection);
  }

  std::string response_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};
#endif

TEST(CurlTransport, BodyOutlivesItsTransportAndHoldsTheHandle) {
#ifdef _WIN32
  GTEST_SKIP() << "the loopback server here is written for POSIX sockets";
#else
  OneAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  base::Result<Url> url = parseRequestURL(server.url());
  ASSERT_TRUE(url) << url.error().message;
  const Hop hop{*url, {}, {}};
  std::unique_ptr<Transport> transport = makeCurlTransport();
  base::Result<Answer> answer = transport->exchange(hop, ClientEnvironment{});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->status_text, "200 OK");

  // Refused before anything is sent, so the server's single answer is not needed twice.
  const base::Result<Answer> second = transport->exchange(hop, ClientEnvironment{});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "the previous response's body is still open");

  // The body's exchange shares ownership of the curl handles, which keeps them alive from here on.
  transport.reset();
  std::string body;
  char buffer[8];
  // Ends at a read of zero bytes, the end of the body, or at a failed read.
  for (base::Result<std::size_t> got = answer->body->read(buffer); got && *got > 0;
       got = answer->body->read(buffer)) {
    body.append(buffer, *got);
  }
  EXPECT_EQ(body, "hello");
  answer->body->close();
#endif
}

}  // namespace
}  // namespace net
