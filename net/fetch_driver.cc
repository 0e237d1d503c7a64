/*
 * Turns one call of get into a chain of exchanges on a Transport. Each pass of the loop picks a
 * proxy for the current hop and makes the exchange, then either wraps the answer as the Response
 * or builds the next hop from its Location. The environment stays in the driver after its first
 * reading, so later calls share it.
 */
#include "net/fetch_driver.h"

#include <optional>
#include <string>
#include <utility>

#include "base/quote.h"
#include "net/gzip_body.h"
#include "net/proxy.h"
#include "net/url.h"

namespace net {
namespace {

constexpr int kMaxRequests = 10;  // redirects included

// Other 3xx statuses, such as 304, count as final responses.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Every failure of a GET after the URL's own checks reads the same way.
base::Error getFailure(std::string_view url, std::string_view cause) {
  return base::Error{"Get " + base::quote(url) + ": " + std::string(cause)};
}

// A body whose read failures name the URL they came from.
class NamedBody final : public Body {
 public:
  NamedBody(std::unique_ptr<Body> body, std::string url)
      : body_(std::move(body)), url_(std::move(url)) {}

  base::Result<std::size_t> read(std::span<char> into) override {
    base::Result<std::size_t> got = body_->read(into);
    // Callers see the same "Get" form here as for a failed exchange, although get has long
    // returned.
    if (!got) return getFailure(url_, got.error().message);
    return got;
  }
  void close() override { body_->close(); }

 private:
  std::unique_ptr<Body> body_;
  // An owned copy, since the body outlives the hop that get keeps on its stack.
  std::string url_;
};

Response responseOf(Answer answer, const Url& url) {
  std::unique_ptr<Body> body = std::move(answer.body);
  // Gzip decoding goes inside NamedBody, so its bare causes gain the URL too.
  if (answer.gzip) body = makeGzipBody(std::move(body));
  return {answer.status, std::move(answer.status_text),
          std::make_unique<NamedBody>(std::move(body), url.text)};
}

class FetchDriver final : public HttpsClient {
 public:
  FetchDriver(std::unique_ptr<Transport> transport,
              std::function<ClientEnvironment()> read_environment)
      : transport_(std::move(transport)), read_environment_(std::move(read_environment)) {}

  base::Result<Response> get(std::string_view url) override {
    base::Result<Url> first = parseRequestURL(url);
    if (!first) return first.error();
    // Comes after the URL check, so a URL that is refused reads no environment.
    if (!environment_) environment_ = read_environment_();
    Hop hop{std::move(*first), {}, {}};
    for (int sent = 1;; ++sent) {
      if (base::Result<void> chosen = chooseProxy(hop); !chosen) return chosen.error();
      base::Result<Answer> answer = transport_->exchange(hop, *environment_);
      if (!answer) return getFailure(hop.url.text, answer.error().message);
      if (!isRedirect(answer->status) || answer->location.empty()) {
        return responseOf(std::move(*answer), hop.url);
      }
      answer->body.reset();  // closed before the next exchange, and at the limit
      // `sent` counts requests, so the tenth answer may still be a response but not a redirect.
      // The message quotes Location as the server wrote it, unresolved.
      if (sent == kMaxRequests) return getFailure(answer->location, "stopped after 10 redirects");
      base::Result<Hop> next = redirected(hop, answer->location);
      if (!next) return next.error();
      hop = std::move(*next);
    }
  }

 private:
  // Sets the proxy of `hop` by the environment's rules.
  base::Result<void> chooseProxy(Hop& hop) const {
    // Chosen anew for each hop, because a redirect can change the scheme, host or port that the
    // rules look at.
    base::Result<std::string> proxy =
        selectProxy(environment_->proxies, hop.url.scheme, hop.url.host, hop.url.port);
    if (!proxy) return getFailure(hop.url.text, proxy.error().message);
    hop.proxy = std::move(*proxy);
    return {};
  }

  static base::Result<Hop> redirected(const Hop& previous, std::string_view location) {
    base::Result<Url> next = resolveLocation(previous.url, location);
    if (!next) return getFailure(location, next.error().message);
    // Must be worked out before the next line moves `*next` away.
    std::string referer = refererOf(previous.url, *next);
    return Hop{std::move(*next), std::move(referer), {}};
  }

  std::unique_ptr<Transport> transport_;
  std::function<ClientEnvironment()> read_environment_;
  std::optional<ClientEnvironment> environment_;
};

}  // namespace

std::unique_ptr<HttpsClient> makeFetchDriver(std::unique_ptr<Transport> transport,
                                             std::function<ClientEnvironment()> read_environment) {
  return std::make_unique<FetchDriver>(std::move(transport), std::move(read_environment));
}

}  // namespace net
