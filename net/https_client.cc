// The HTTPS client over libcurl's multi interface, so that the body can be pulled by the
// reader as it arrives instead of pushed at it; the only file that knows curl.
#include "net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "base/quote.h"
#include "net/request_url.h"
#include "net/status_text.h"

namespace net {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kKeepAliveSeconds = 30;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kMaxIdleConnections = 100;
constexpr int kPollMilliseconds = 1000;
constexpr const char* kUserAgent = "issue-report/" ISSUE_REPORT_VERSION;

// Returns the value of an environment variable when it is set and not empty.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The proxy for https requests, from HTTPS_PROXY or else https_proxy; a value without a scheme
// names an HTTP proxy.
std::string httpsProxy() {
  std::optional<std::string> proxy = environment("HTTPS_PROXY");
  if (!proxy) proxy = environment("https_proxy");
  if (!proxy) return {};
  if (proxy->find("://") == std::string::npos) return "http://" + *proxy;
  return *proxy;
}

std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// One request in flight on the client's handles: its head as it arrives, and its body bytes
// waiting to be read.
class Exchange {
 public:
  Exchange(CURLM* multi, CURL* easy, std::string url)
      : multi_(multi), easy_(easy), url_(std::move(url)) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() { close(); }

  // Sends the request and waits for the head of the final response.
  base::Result<void> start(const RequestURL& parts, curl_slist* headers) {
    configure(parts, headers);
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

  void close() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    added_ = false;
    ended_ = true;
  }

 private:
  void configure(const RequestURL& parts, curl_slist* headers) {
    curl_easy_reset(easy_);
    error_text_[0] = '\0';
    location_ = parts.location;
    target_ = parts.target;
    proxy_ = httpsProxy();
    curl_easy_setopt(easy_, CURLOPT_URL, location_.c_str());
    curl_easy_setopt(easy_, CURLOPT_REQUEST_TARGET, target_.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPINTVL, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds);
    // The proxy is always chosen here, never by curl from the environment.
    curl_easy_setopt(easy_, CURLOPT_PROXY, proxy_.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    configureCertificates();
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  }

  // The system's root certificates, unless SSL_CERT_FILE or SSL_CERT_DIR name others, as for
  // every OpenSSL program on the system.
  void configureCertificates() {
    ca_file_ = environment("SSL_CERT_FILE");
    ca_dir_ = environment("SSL_CERT_DIR");
    if (!ca_file_ && !ca_dir_) return;
    curl_easy_setopt(easy_, CURLOPT_CAINFO, ca_file_ ? ca_file_->c_str() : nullptr);
    curl_easy_setopt(easy_, CURLOPT_CAPATH, ca_dir_ ? ca_dir_->c_str() : nullptr);
  }

  // Runs the transfer until `done` holds or the transfer has ended.
  void driveUntil(const std::function<bool()>& done) {
    while (!done() && !ended_) {
      int running = 0;
      const CURLMcode code = curl_multi_perform(multi_, &running);
      if (code != CURLM_OK) {
        ended_ = true;
        result_ = CURLE_FAILED_INIT;
        std::snprintf(error_text_, sizeof error_text_, "%s", curl_multi_strerror(code));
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
      curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
  }

  base::Error failure(const char* cause) const {
    std::string text;
    if (cause != nullptr) {
      text = cause;
    } else if (error_text_[0] != '\0') {
      text = error_text_;
    } else if (result_ != CURLE_OK) {
      text = curl_easy_strerror(result_);
    } else {
      text = "the server sent no response";
    }
    return base::Error{"Get " + base::quote(url_) + ": " + text};
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    const std::string_view line = trimLineEnd({data, size * count});
    if (startsWith(line, "HTTP/")) {
      exchange->status_line_ = line;
    } else if (line.empty() && !startsWith(statusTextOfLine(exchange->status_line_), "1")) {
      exchange->head_done_ = true;  // the end of a final head; an informational one goes on
    }
    return size * count;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Exchange*>(self)->pending_.append(data, size * count);
    return size * count;
  }

  CURLM* multi_;
  CURL* easy_;
  std::string url_;
  std::string location_, target_, proxy_;
  std::optional<std::string> ca_file_, ca_dir_;
  char error_text_[CURL_ERROR_SIZE] = {};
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
  CurlClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    // An empty "Accept:" removes the field that curl would add by itself.
    headers_ = curl_slist_append(nullptr, "Accept:");
  }
  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;
  ~CurlClient() override {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(easy_);
    curl_multi_cleanup(multi_);
  }

  base::Result<Response> get(std::string_view url) override {
    base::Result<RequestURL> parts = parseRequestURL(url);
    if (!parts) return parts.error();
    if (multi_ == nullptr || easy_ == nullptr || headers_ == nullptr) {
      return base::Error{"Get " + base::quote(url) + ": cannot set up the HTTPS client"};
    }
    auto exchange = std::make_unique<Exchange>(multi_, easy_, std::string(url));
    if (base::Result<void> started = exchange->start(*parts, headers_); !started) {
      return started.error();
    }
    Response response;
    response.status = exchange->status();
    response.status_text = exchange->statusText();
    response.body = std::make_unique<CurlBody>(std::move(exchange));
    return response;
  }

 private:
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpsClient> makeHttpsClient() { return std::make_unique<CurlClient>(); }

}  // namespace net
