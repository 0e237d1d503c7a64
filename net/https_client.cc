// The HTTPS client over libcurl's multi interface, so that the body can be pulled by the
// reader as it arrives instead of pushed at it; the only file that knows curl.
#include "net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "base/quote.h"
#include "net/client_environment.h"
#include "net/client_rules.h"
#include "net/content_length.h"
#include "net/proxy.h"
#include "net/root_store.h"
#include "net/socket.h"
#include "net/status_text.h"
#include "net/url.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Name lookup and TCP connection, and then the TLS handshake, each have a limit of their own;
// curl has one limit for both together, so ours are watched while the transfer is driven and
// curl's is only a backstop.
constexpr auto kConnectLimit = std::chrono::seconds(30);
constexpr auto kHandshakeLimit = std::chrono::seconds(10);
constexpr long kCurlConnectBackstopSeconds = 45;
constexpr long kKeepAliveSeconds = 30;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kMaxIdleConnections = 100;
constexpr int kPollMilliseconds = 200;
constexpr const char* kOutOfMemory = "out of memory";
// curl keeps a response head in a buffer of at most 100 KiB and reports a head beyond it as running
// out of memory, without a word of its own: say which of the two it may be.
constexpr const char* kHeadTooLarge = "the response head is larger than 100 KiB, or memory ran out";
// A response that ended before its head was whole: see headCut().
constexpr const char* kHeadCut = "the response ended before its head was complete";

// The next request of a GET: the first one, or one that a redirect asks for.
struct Request {
  std::string url;       // as written, for messages and for the Referer of the next request
  std::string location;  // what curl connects to
  std::string target;    // the request target sent byte for byte; empty: curl's own from the URL
  std::string referer;
  std::string proxy;
};

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Returns the proxy URL in curl's terms: a socks5 proxy resolves the host names itself, which
// curl calls socks5h.
std::string curlProxy(std::string_view proxy) {
  if (startsWith(proxy, "socks5://")) return "socks5h://" + std::string(proxy.substr(9));
  return std::string(proxy);
}

// A URL taken apart by curl's URL API.
class ParsedURL {
 public:
  ParsedURL() : handle_(curl_url()) {}
  ParsedURL(const ParsedURL&) = delete;
  ParsedURL& operator=(const ParsedURL&) = delete;
  ~ParsedURL() { curl_url_cleanup(handle_); }

  // Sets the URL, or resolves a reference against the URL set before.
  bool set(const std::string& url) {
    return handle_ != nullptr && curl_url_set(handle_, CURLUPART_URL, url.c_str(),
                                              CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE |
                                                  CURLU_URLENCODE) == CURLUE_OK;
  }

  std::string get(CURLUPart part) const {
    char* text = nullptr;
    const unsigned flags = part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0U;
    if (curl_url_get(handle_, part, &text, flags) != CURLUE_OK) return {};
    std::string copy = text;
    curl_free(text);
    return copy;
  }

 private:
  CURLU* handle_;
};

// One request in flight on the client's handles: its head as it arrives, and its body bytes
// waiting to be read.
class Exchange {
 public:
  Exchange(CURLM* multi, CURL* easy, std::string url, const ClientEnvironment& environment)
      : multi_(multi),
        easy_(easy),
        url_(std::move(url)),
        ca_file_(environment.ssl_cert_file),
        ca_dir_(environment.ssl_cert_dir) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() { close(); }

  // Sends the request and waits for the head of the final response.
  base::Result<void> start(const Request& request, curl_slist* headers) {
    configure(request, headers);
    started_at_ = Clock::now();
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return failure("cannot start");
    added_ = true;
    driveUntil([this] { return head_done_; });
    if (!head_done_) return failure(nullptr);
    return {};
  }

  int status() const {
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
  }

  std::string statusText() const {
    // HTTP/2 and later carry no reason phrase; curl writes their status line itself.
    if (startsWith(status_line_, "HTTP/1")) return statusTextOfLine(status_line_);
    return statusTextOfCode(status());
  }

  base::Result<std::size_t> read(std::span<char> into) {
    driveUntil([this] { return pending_offset_ < pending_.size(); });
    if (pending_offset_ < pending_.size()) {
      const std::size_t n = std::min(into.size(), pending_.size() - pending_offset_);
      std::memcpy(into.data(), pending_.data() + pending_offset_, n);
      pending_offset_ += n;
      if (pending_offset_ == pending_.size()) {
        pending_.clear();
        pending_offset_ = 0;
      }
      return n;
    }
    if (result_ != CURLE_OK) return failure(nullptr);
    return std::size_t{0};
  }

  // The Location field of the final response, blanks trimmed; empty when there is none.
  const std::string& location() const { return location_; }
  // Whether the final response's body is gzip-compressed.
  bool gzip() const { return gzip_; }
  const std::string& url() const { return url_; }

  void close() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    added_ = false;
    ended_ = true;
  }

 private:
  void configure(const Request& request, curl_slist* headers) {
    curl_easy_reset(easy_);
    error_text_[0] = '\0';
    request_ = request;
    curl_easy_setopt(easy_, CURLOPT_URL, request_.location.c_str());
    if (!request_.target.empty()) {
      curl_easy_setopt(easy_, CURLOPT_REQUEST_TARGET, request_.target.c_str());
    }
    if (!request_.referer.empty())
      curl_easy_setopt(easy_, CURLOPT_REFERER, request_.referer.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kCurlConnectBackstopSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPINTVL, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds);
    // The proxy is always chosen here, never by curl from the environment.
    curl_proxy_ = curlProxy(request_.proxy);
    curl_easy_setopt(easy_, CURLOPT_PROXY, curl_proxy_.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    configureCertificates();
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &Exchange::onHandshakeBegins);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &Exchange::onOpenSocket);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  }

  // The system's root certificates, unless SSL_CERT_FILE or SSL_CERT_DIR name others, as for
  // every OpenSSL program on the system.
  void configureCertificates() {
    if (!ca_file_ && !ca_dir_) {
      useSystemRoots();
      return;
    }
    // The same roots serve an https proxy.
    for (const CURLoption option : {CURLOPT_CAINFO, CURLOPT_PROXY_CAINFO}) {
      curl_easy_setopt(easy_, option, ca_file_ ? ca_file_->c_str() : nullptr);
    }
    for (const CURLoption option : {CURLOPT_CAPATH, CURLOPT_PROXY_CAPATH}) {
      curl_easy_setopt(easy_, option, ca_dir_ ? ca_dir_->c_str() : nullptr);
    }
  }

#ifdef _WIN32
  // Windows' own store, which curl reads into OpenSSL's for every handshake, a proxy's too.
  void useSystemRoots() {
    for (const CURLoption option : {CURLOPT_SSL_OPTIONS, CURLOPT_PROXY_SSL_OPTIONS}) {
      curl_easy_setopt(easy_, option, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    }
  }
#else
  void useSystemRoots() { preferHashedSystemDirectory(); }

  // The system's store comes as a bundle and as a directory of the same certificates. Parsing
  // the whole bundle costs a run about 100 ms of CPU; the directory, where it has its hash names,
  // gives the one root that a handshake needs. Without them the bundle stays.
  void preferHashedSystemDirectory() {
    char* dir = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_CAPATH, &dir) != CURLE_OK || dir == nullptr) return;
    if (!holdsHashedCertificates(dir)) return;
    for (const CURLoption option : {CURLOPT_CAINFO, CURLOPT_PROXY_CAINFO}) {
      curl_easy_setopt(easy_, option, nullptr);
    }
  }
#endif

  // Runs the transfer until `done` holds or the transfer has ended.
  void driveUntil(const std::function<bool()>& done) {
    while (!done() && !ended_) {
      int running = 0;
      const CURLMcode code = curl_multi_perform(multi_, &running);
      if (code != CURLM_OK) {
        ended_ = true;
        result_ = CURLE_FAILED_INIT;
        own_cause_ = curl_multi_strerror(code);
        return;
      }
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE) {
          ended_ = true;
          result_ = message->data.result;
        }
      }
      if (done() || ended_) return;
      if (const char* expired = expiredLimit()) return abort(expired);
      curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }

  // Returns the cause when the connection or its TLS handshake has taken longer than allowed.
  // curl tells the connect time only once the TLS handshake is done too, so the moment the TCP
  // connection stands is seen on the sockets that curl opened for this request.
  const char* expiredLimit() {
    curl_off_t ready = 0;  // microseconds until the request could be sent
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &ready);
    if (ready > 0 || head_done_) return nullptr;
    const Clock::time_point now = Clock::now();
    if (!connected_at_ && anySocketConnected()) connected_at_ = now;
    if (!connected_at_) {
      return now - started_at_ > kConnectLimit ? "connection timed out after 30 seconds" : nullptr;
    }
    // No limit while a proxy has not yet answered CONNECT: no handshake has begun.
    return handshake_began_at_ && now - *handshake_began_at_ > kHandshakeLimit
               ? "TLS handshake timed out after 10 seconds"
               : nullptr;
  }

  // curl asks for the TLS settings of a connection just before its handshake: with a proxy
  // tunnel, once the proxy has answered CONNECT (and before the https proxy's own handshake).
  static CURLcode onHandshakeBegins(CURL* /*easy*/, void* /*tls_context*/, void* self) {
    static_cast<Exchange*>(self)->handshake_began_at_ = Clock::now();
    return CURLE_OK;
  }

  bool anySocketConnected() const {
    return std::any_of(sockets_.begin(), sockets_.end(), isConnected);
  }

  static curl_socket_t onOpenSocket(void* self, curlsocktype /*purpose*/, curl_sockaddr* address) {
    const curl_socket_t socket = openSocket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD) static_cast<Exchange*>(self)->sockets_.push_back(socket);
    return socket;
  }

  void abort(const char* cause) {
    close();
    result_ = CURLE_OPERATION_TIMEDOUT;
    own_cause_ = cause;
  }

  base::Error failure(const char* cause) const {
    std::string text;
    if (cause != nullptr) {
      text = cause;
    } else if (!own_cause_.empty()) {
      text = own_cause_;
    } else if (headCut()) {
      text = kHeadCut;
    } else if (error_text_[0] != '\0') {
      text = error_text_;
    } else if (result_ == CURLE_OUT_OF_MEMORY && !head_done_) {
      text = kHeadTooLarge;
    } else if (result_ != CURLE_OK) {
      text = curl_easy_strerror(result_);
    } else {
      text = "the server sent no response";
    }
    return base::Error{"Get " + base::quote(url_) + ": " + text};
  }

  // A response that ends before its head is whole reaches curl as an empty reply, or over
  // HTTP/2 also as a stream not closed cleanly (the server closed it, or the HTTP/2 layer refused
  // the head: a field too large, say); what the user needs to know is that no whole head came.
  bool headCut() const {
    return !head_done_ && (result_ == CURLE_GOT_NOTHING || result_ == CURLE_PARTIAL_FILE);
  }

  // curl's callbacks run inside C code, which an exception must not cross: running out of
  // memory there ends the transfer with our own cause instead.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    try {
      if (!exchange->takeHeaderLine(trimLineEnd({data, size * count}))) return 0;
    } catch (const std::bad_alloc&) {
      exchange->own_cause_ = kOutOfMemory;
      return 0;
    }
    return size * count;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    try {
      exchange->pending_.append(data, size * count);
    } catch (const std::bad_alloc&) {
      exchange->own_cause_ = kOutOfMemory;
      return 0;
    }
    return size * count;
  }

  // Returns false, with the cause, when the transfer must end: the head frames no body.
  bool takeHeaderLine(std::string_view line) {
    constexpr std::string_view kLocation = "location:";
    constexpr std::string_view kContentEncoding = "content-encoding:";
    constexpr std::string_view kContentLength = "content-length:";
    if (startsWith(line, "HTTP/")) {
      status_line_ = line;
      location_.clear();
      gzip_ = false;
      content_length_ = ContentLength();
    } else if (equalsIgnoringCase(line.substr(0, kContentLength.size()), kContentLength)) {
      content_length_.add(line.substr(kContentLength.size()));
    } else if (equalsIgnoringCase(line.substr(0, kLocation.size()), kLocation)) {
      location_ = trimBlanks(line.substr(kLocation.size()));
    } else if (equalsIgnoringCase(line.substr(0, kContentEncoding.size()), kContentEncoding)) {
      gzip_ = equalsIgnoringCase(trimBlanks(line.substr(kContentEncoding.size())), "gzip");
    } else if (line.empty() && !startsWith(statusTextOfLine(status_line_), "1")) {
      // The end of a final head; an informational one goes on. curl would take the last of
      // several lengths, or the digits before a fault, and read a body framed by a guess.
      if (content_length_.fault() != nullptr) {
        own_cause_ = content_length_.fault();
        return false;
      }
      head_done_ = true;
    }
    return true;
  }

  CURLM* multi_;
  CURL* easy_;
  std::string url_;
  Request request_;
  std::string curl_proxy_;
  std::string location_;
  bool gzip_ = false;
  ContentLength content_length_;
  Clock::time_point started_at_;
  std::optional<Clock::time_point> connected_at_;
  std::optional<Clock::time_point> handshake_began_at_;
  std::vector<NativeSocket> sockets_;  // opened for this request; curl closes them
  std::optional<std::string> ca_file_, ca_dir_;
  char error_text_[CURL_ERROR_SIZE] = {};  // curl's words for a failure
  std::string own_cause_;                  // ours, where we end the transfer
  std::string status_line_;
  bool head_done_ = false;
  bool added_ = false;
  bool ended_ = false;
  CURLcode result_ = CURLE_OK;
  std::string pending_;
  std::size_t pending_offset_ = 0;
};

class CurlBody final : public Body {
 public:
  explicit CurlBody(std::unique_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  base::Result<std::size_t> read(std::span<char> into) override { return exchange_->read(into); }
  void close() override { exchange_->close(); }

 private:
  std::unique_ptr<Exchange> exchange_;
};

class CurlClient final : public HttpsClient {
 public:
  CurlClient() = default;
  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;
  ~CurlClient() override {
    curl_slist_free_all(headers_);
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }

  base::Result<Response> get(std::string_view url) override {
    base::Result<Url> parts = parseRequestURL(url);
    if (!parts) return parts.error();
    std::string first(parts->text.substr(0, parts->text.find_first_of("?#")));
    if (first.size() == parts->origin.size()) first.push_back('/');
    if (!set_up_) setUp();
    if (multi_ == nullptr || easy_ == nullptr || headers_ == nullptr) {
      return base::Error{"Get " + base::quote(url) + ": cannot set up the HTTPS client"};
    }
    if (!environment_) environment_ = ClientEnvironment::fromProcess();  // once, at the first
    Request request{std::string(url), std::move(first), parts->target, {}, {}};
    for (int sent = 1;; ++sent) {
      if (base::Result<void> chosen = chooseProxy(request); !chosen) return chosen.error();
      auto exchange = std::make_unique<Exchange>(multi_, easy_, request.url, *environment_);
      if (base::Result<void> started = exchange->start(request, headers_); !started) {
        return started.error();
      }
      const std::string location = exchange->location();
      if (!isRedirect(exchange->status()) || location.empty())
        return responseOf<CurlBody>(std::move(exchange));
      exchange->close();
      if (sent == kMaxRequests) {
        return base::Error{"Get " + base::quote(location) + ": stopped after 10 redirects"};
      }
      base::Result<Request> next = redirected(request, location);
      if (!next) return next.error();
      request = std::move(*next);
    }
  }

 private:
  // Done at the first request, not before: the URL line goes out without waiting for curl and
  // its TLS library to start.
  void setUp() {
    set_up_ = true;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (multi_ != nullptr) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    // An empty "Accept:" removes the field that curl would add by itself. Gzip is asked for and
    // undone by us (gzip_body.cc), so that a cut or inflating stream is ours to judge.
    headers_ = curl_slist_append(nullptr, "Accept:");
    if (headers_ != nullptr) headers_ = curl_slist_append(headers_, "Accept-Encoding: gzip");
  }

  // Sets the proxy of `request` by the environment's rules, handed to curl explicitly so that
  // curl's own reading of the environment never applies.
  base::Result<void> chooseProxy(Request& request) const {
    ParsedURL parsed;
    if (!parsed.set(request.location))
      return base::Error{"Get " + base::quote(request.url) + ": malformed URL"};
    const std::string port = parsed.get(CURLUPART_PORT);
    base::Result<std::string> proxy =
        selectProxy(environment_->proxies, parsed.get(CURLUPART_SCHEME), parsed.get(CURLUPART_HOST),
                    static_cast<std::uint16_t>(std::atoi(port.c_str())));
    if (!proxy)
      return base::Error{"Get " + base::quote(request.url) + ": " + proxy.error().message};
    request.proxy = std::move(*proxy);
    return {};
  }

  // Returns the request for `location`, resolved against the URL of `previous`.
  static base::Result<Request> redirected(const Request& previous, const std::string& location) {
    ParsedURL parsed;
    // The first URL may hold bytes that curl's parser refuses in its query; its location then
    // serves as the base, which is all a reference with a path of its own needs.
    if (!parsed.set(previous.url) && !parsed.set(previous.location)) {
      return base::Error{"Get " + base::quote(location) + ": malformed URL"};
    }
    if (!parsed.set(location))
      return base::Error{"Get " + base::quote(location) + ": malformed URL"};
    Request next;
    next.url = parsed.get(CURLUPART_URL);
    next.location = next.url;
    const bool downgrade = startsWith(previous.location, "https:") && startsWith(next.url, "http:");
    if (!downgrade) next.referer = previous.url.substr(0, previous.url.find('#'));
    return next;
  }

 private:
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool set_up_ = false;
  std::optional<ClientEnvironment> environment_;
};

}  // namespace

std::unique_ptr<HttpsClient> makeHttpsClient() { return std::make_unique<CurlClient>(); }

}  // namespace net
