/*
 * Runs the real fetch driver over a scripted transport, so redirects, proxies and failures are
 * tested without a network. drive builds the pair and keeps a view of the transport, through which
 * a test reads the hops that the driver made. FakeBody counts itself in the transport's
 * open_bodies, and exchange fails while that count is not zero, which turns a redirect body left
 * open into a visible error.
 */
#include "net/fetch_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace net {
namespace {

// A body that hands out `text`, then fails with `cause` when one is given.
class FakeBody final : public Body {
 public:
  // `open` belongs to the FakeTransport, so a body must go before its transport does. The tests
  // declare `driven` ahead of the response, which is therefore destroyed first.
  FakeBody(std::string text, std::string cause, int* open)
      : text_(std::move(text)), cause_(std::move(cause)), open_(open) {
    ++*open_;
  }
  ~FakeBody() override { close(); }
  base::Result<std::size_t> read(std::span<char> into) override {
    if (text_.empty() && !cause_.empty()) return base::Error{cause_};
    // With the text used up and no cause given this is 0, which readers take as the end.
    const std::size_t n = std::min(into.size(), text_.size());
    std::memcpy(into.data(), text_.data(), n);
    text_.erase(0, n);
    return n;
  }
  void close() override {
    // The destructor calls close again, so the flag keeps one body from being subtracted twice.
    if (!closed_) --*open_;
    closed_ = true;
  }

 private:
  std::string text_, cause_;
  int* open_;
  bool closed_ = false;
};

// What the fake transport answers: a failure's cause, or a status with its Location and body.
struct Scripted {
  int status = 200;
  std::string location{};
  std::string body{};
  std::string fails{};  // a cause: the exchange fails with it
  std::string body_fails{};
};

// A transport that answers from a script and notes each hop; it refuses to start an exchange
// while an earlier answer's body is open, as the real one cannot.
class FakeTransport final : public Transport {
 public:
  std::deque<Scripted> script;
  std::vector<Hop> hops;
  int open_bodies = 0;

  base::Result<Answer> exchange(const Hop& hop, const ClientEnvironment& /*environment*/) override {
    // Noted before the checks, so an exchange that fails still counts as a hop.
    hops.push_back(hop);
    if (open_bodies != 0) return base::Error{"a body is still open"};
    // Once the script has run out, the answer is an empty 200, which ends the call instead of
    // leaving it to wait for more.
    const Scripted next = script.empty() ? Scripted{} : script.front();
    if (!script.empty()) script.pop_front();
    if (!next.fails.empty()) return base::Error{next.fails};
    return Answer{next.status, std::to_string(next.status) + " Status", next.location, false,
                  std::make_unique<FakeBody>(next.body, next.body_fails, &open_bodies)};
  }
};

struct Driven {
  // Owned by `client`, and valid only as long as that is.
  FakeTransport* transport;
  std::unique_ptr<HttpsClient> client;
  int environment_reads = 0;
};

std::unique_ptr<Driven> drive(std::deque<Scripted> script,
                              const ClientEnvironment& environment = {}) {
  auto driven = std::make_unique<Driven>();
  auto transport = std::make_unique<FakeTransport>();
  transport->script = std::move(script);
  // Taken before the move below empties `transport`.
  driven->transport = transport.get();
  // The lambda keeps this raw pointer. Driven lives on the heap, so its address stays the same
  // when the unique_ptr is returned. The environment is captured by value, since the argument may
  // be a temporary.
  Driven* counter = driven.get();
  driven->client = makeFetchDriver(std::move(transport), [counter, environment] {
    ++counter->environment_reads;
    return environment;
  });
  return driven;
}

std::string readAll(Body& body) {
  std::string text;
  // Small on purpose of splitting reads: "answer" arrives as "answ" and "er", and a third read
  // returns 0.
  char buffer[4];
  for (;;) {
    base::Result<std::size_t> got = body.read(buffer);
    // Text read before the failure is dropped, so a row whose body is "ab" and then fails compares
    // the error alone.
    if (!got) return "error: " + got.error().message;
    if (*got == 0) return text;
    text.append(buffer, *got);
  }
}

// Carries a blank and a fragment: the blank must reach the target as written, while the fragment
// stays in the URL's text but out of the target and the Referer.
constexpr std::string_view kFirst = "https://api.github.com/search/issues?q=x y#frag";

TEST(FetchDriver, FollowsRedirectsWithTheirReferer) {
  ClientEnvironment environment;
  environment.proxies.https_proxy = "proxy.example:3128";
  environment.proxies.no_proxy = "other.example";
  // The last answer has a Location as well, but 200 is no redirect status, so "/ignored" is not
  // followed.
  const auto driven = drive({{.status = 302, .location = "/hop/one"},
                             {.status = 301, .location = "http://plain.example/two?a=1"},
                             {.status = 307, .location = "https://other.example/three#x"},
                             {.status = 200, .location = "/ignored", .body = "answer"}},
                            environment);
  base::Result<Response> response = driven->client->get(kFirst);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(readAll(*response->body), "answer");

  struct Want {
    std::string_view url, target, referer, proxy;
  };
  // The third hop has no proxy because only https_proxy is set and its URL is http. The fourth is
  // https again, but no_proxy names its host.
  const Want want[] = {
      {kFirst, "/search/issues?q=x y", "", "http://proxy.example:3128"},
      {"https://api.github.com/hop/one", "/hop/one", "https://api.github.com/search/issues?q=x y",
       "http://proxy.example:3128"},
      {"http://plain.example/two?a=1", "/two?a=1", "", ""},  // no Referer from https to http
      {"https://other.example/three#x", "/three", "http://plain.example/two?a=1", ""},
  };
  // An ASSERT, since the loop below would index past the end of `hops` if there were fewer.
  ASSERT_EQ(driven->transport->hops.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const Hop& hop = driven->transport->hops[i];
    EXPECT_EQ(hop.url.text, want[i].url);
    EXPECT_EQ(hop.url.target, want[i].target);
    EXPECT_EQ(hop.referer, want[i].referer);
    EXPECT_EQ(hop.proxy, want[i].proxy);
  }
  // Four hops, one reading.
  EXPECT_EQ(driven->environment_reads, 1);
}

// The script holds eleven redirects and the driver takes ten, so the limit ends the call and not
// the script.
TEST(FetchDriver, TenthRedirectEndsTheCall) {
  std::deque<Scripted> script;
  for (int i = 1; i <= 11; ++i) {
    script.push_back({.status = 302, .location = "/hop/" + std::to_string(i)});
  }
  const auto driven = drive(script);
  base::Result<Response> response = driven->client->get(kFirst);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "Get \"/hop/10\": stopped after 10 redirects");
  EXPECT_EQ(driven->transport->hops.size(), 10U);
  // The body of the tenth redirect must be closed too, though no exchange follows it.
  EXPECT_EQ(driven->transport->open_bodies, 0);
}

struct FailureCase {
  std::string_view name;
  std::deque<Scripted> script;
  // Becomes the environment's request_method; the CGI row alone sets it.
  std::string_view proxies_request_method{};
  std::string_view want;  // the message, from the get or else from reading the body
};

TEST(FetchDriver, FailuresNameTheirURL) {
  const FailureCase cases[] = {
      {.name = "the first exchange fails",
       .script = {{.fails = "Could not connect"}},
       .want = "Get \"https://api.github.com/search/issues?q=x y#frag\": Could not connect"},
      {.name = "an exchange after a redirect fails",
       .script = {{.status = 302, .location = "../gone?a=1"}, {.fails = "TLS went wrong"}},
       .want = "Get \"https://api.github.com/gone?a=1\": TLS went wrong"},
      {.name = "a Location that names no host",
       .script = {{.status = 302, .location = "https://"}},
       .want = "Get \"https://\": malformed URL"},
      {.name = "reading the body fails",
       .script = {{.status = 302, .location = "/b"}, {.body = "ab", .body_fails = "cut"}},
       .want = "Get \"https://api.github.com/b\": cut"},
      {.name = "a redirect status without Location is the response",
       .script = {{.status = 302}},
       .want = "302 Status"},
      {.name = "a redirect to http through HTTP_PROXY in a CGI program",
       .script = {{.status = 302, .location = "http://plain.example/"}},
       .proxies_request_method = "GET",
       .want = "Get \"http://plain.example/\": HTTP_PROXY is not trusted in a CGI environment "
               "(REQUEST_METHOD is set)"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClientEnvironment environment;
    // Set for each row, but only the CGI row is redirected to an http URL, where this setting
    // comes into play.
    environment.proxies.http_proxy = "proxy.example:3128";
    environment.proxies.request_method = c.proxies_request_method;
    const auto driven = drive(c.script, environment);
    base::Result<Response> response = driven->client->get(kFirst);
    // A row's outcome selects what `want` is held against: the error of get, the status text of a
    // response other than 200, or the error met while reading a 200's body.
    if (!response) {
      EXPECT_EQ(response.error().message, c.want);
    } else if (response->status != 200) {
      EXPECT_EQ(response->status_text, c.want);
    } else {
      // readAll adds the "error: " prefix, so a body that reads to its end without failing does
      // not match.
      EXPECT_EQ(readAll(*response->body), "error: " + std::string(c.want));
    }
  }
}

// The message starts with "parse" and not "Get", because the driver returns this failure as it got
// it.
TEST(FetchDriver, UnsendableURLIsRefusedBeforeAnyExchange) {
  const auto driven = drive({});
  base::Result<Response> response = driven->client->get("https://api.github.com/s?q=a\tb");
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message,
            "parse \"https://api.github.com/s?q=a\\tb\": invalid control character in URL");
  EXPECT_TRUE(driven->transport->hops.empty());
}

}  // namespace
}  // namespace net
