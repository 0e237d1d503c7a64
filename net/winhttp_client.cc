// The HTTPS client over WinHTTP in its synchronous mode, for Windows; the only file that knows
// WinHTTP. Redirects, proxies and gzip are ours, as in the libcurl client, so that both
// platforms follow the same rules: WinHTTP's own redirects, proxy discovery, decompression,
// cookies and authentication are all off.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/quote.h"
#include "net/client_rules.h"
#include "net/https_client.h"
#include "net/proxy.h"
#include "net/request_url.h"
#include "net/status_text.h"
#include "net/url_reference.h"
#include "platform/utf16.h"
#include "platform/windows_error.h"

namespace net {
namespace {

// Name lookup and connection each get the connection limit. WinHTTP has no limit of its own for
// the TLS handshake; its send, receive and response-head limits stand in for it until the
// request is out, and are lifted then: waiting for the answer and reading it have no limit.
// (Wine's synchronous WinHttpSendRequest also waits for the head, so there it has the limit.)
constexpr int kConnectMilliseconds = 30'000;
constexpr int kHandshakeMilliseconds = 10'000;
constexpr int kNoLimit = -1;  // WinHTTP's "wait indefinitely"; read as unsigned it is 49 days
constexpr DWORD kMaxConnectionsPerServer = 2;

std::wstring wide(std::string_view utf8) {
  const std::u16string text = platform::utf16FromUtf8(utf8);
  return {text.begin(), text.end()};
}

std::string narrow(std::wstring_view text) {
  return platform::utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

std::string lastErrorText() { return platform::windowsErrorText(::GetLastError(), L"winhttp.dll"); }

base::Error getError(std::string_view url, std::string_view cause) {
  return base::Error{"Get " + base::quote(url) + ": " + std::string(cause)};
}

// A WinHTTP handle, closed with its owner.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(nullptr); }

  void reset(HINTERNET handle) {
    if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
    handle_ = handle;
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_ = nullptr;
};

// Where a request goes: the scheme, host and port of its URL.
struct Origin {
  bool https = false;
  std::string scheme;
  std::string host;  // an IPv6 address without its brackets
  INTERNET_PORT port = 0;
};

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  return lower;
}

// Returns the port that `digits` give, or the scheme's own when they are empty.
base::Result<INTERNET_PORT> portOf(std::string_view digits, bool https) {
  if (digits.empty()) {
    return static_cast<INTERNET_PORT>(https ? INTERNET_DEFAULT_HTTPS_PORT
                                            : INTERNET_DEFAULT_HTTP_PORT);
  }
  const bool all_digits =
      digits.size() <= 5 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  const unsigned long number =
      all_digits ? std::strtoul(std::string(digits).c_str(), nullptr, 10) : 0;
  if (number == 0 || number > 65535) return base::Error{"invalid port " + base::quote(digits)};
  return static_cast<INTERNET_PORT>(number);
}

// Returns the origin of `location` ("scheme://authority/path"), or the cause it has none.
base::Result<Origin> originOf(std::string_view location) {
  const std::size_t colon = location.find("://");
  if (colon == std::string_view::npos) return base::Error{"missing protocol scheme"};
  Origin origin;
  origin.scheme = lowerAscii(location.substr(0, colon));
  if (origin.scheme != "https" && origin.scheme != "http") {
    return base::Error{"unsupported protocol scheme " + base::quote(origin.scheme)};
  }
  origin.https = origin.scheme == "https";
  std::string_view authority = location.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  authority.remove_prefix(authority.rfind('@') + 1);  // npos + 1 is 0: no user information
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return base::Error{"missing ']' in host"};
    origin.host = authority.substr(1, close - 1);
    if (authority.substr(close + 1).starts_with(':')) port = authority.substr(close + 2);
  } else {
    const std::size_t port_colon = authority.rfind(':');
    origin.host = authority.substr(0, port_colon);
    if (port_colon != std::string_view::npos) port = authority.substr(port_colon + 1);
  }
  if (origin.host.empty()) return base::Error{"no host in request URL"};
  base::Result<INTERNET_PORT> number = portOf(port, origin.https);
  if (!number) return number.error();
  origin.port = *number;
  return origin;
}

// Returns the proxy in WinHTTP's form, "host:port", or the cause it cannot be used: WinHTTP
// speaks to http proxies only.
base::Result<std::string> winhttpProxy(std::string_view proxy_url) {
  base::Result<Origin> proxy = originOf(proxy_url);
  if (!proxy && proxy_url.starts_with("socks5://")) {
    return base::Error{"proxy scheme \"socks5\" is not supported by WinHTTP"};
  }
  if (!proxy) return base::Error{"proxy: " + proxy.error().message};
  if (proxy->https) return base::Error{"proxy scheme \"https\" is not supported by WinHTTP"};
  const bool v6 = proxy->host.find(':') != std::string::npos;
  return (v6 ? "[" + proxy->host + "]" : proxy->host) + ":" + std::to_string(proxy->port);
}

// The next request of a GET: the first one, or one that a redirect asks for.
struct Request {
  std::string url;     // as written, for messages and for the Referer of the next request
  std::string target;  // path and query, sent byte for byte
  Origin origin;
  std::string referer;
  std::string proxy;  // WinHTTP's form; empty to go direct
};

// One request and its response, from sending it to closing its body.
class Exchange {
 public:
  explicit Exchange(std::string url) : url_(std::move(url)) {}

  // Sends the request and waits for the head of the response.
  base::Result<void> start(HINTERNET session, const Request& request) {
    connection_.reset(
        ::WinHttpConnect(session, wide(request.origin.host).c_str(), request.origin.port, 0));
    if (!connection_) return failure();
    if (base::Result<void> opened = open(request); !opened) return opened;
    if (::WinHttpSendRequest(request_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                             WINHTTP_NO_REQUEST_DATA, 0, 0, 0) == FALSE) {
      return failure();
    }
    ::WinHttpSetTimeouts(request_.get(), kConnectMilliseconds, kConnectMilliseconds, kNoLimit,
                         kNoLimit);
    DWORD no_limit = INFINITE;  // the wait for the head has a limit of its own
    ::WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &no_limit,
                       sizeof no_limit);
    if (::WinHttpReceiveResponse(request_.get(), nullptr) == FALSE) return failure();
    return {};
  }

  int status() const {
    DWORD code = 0;
    DWORD size = sizeof code;
    ::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX);
    return static_cast<int>(code);
  }

  // HTTP/1.x: the status line as sent; HTTP/2 has no reason phrase, so ours.
  std::string statusText() const {
    DWORD protocol = 0;
    DWORD size = sizeof protocol;
    const bool http2 = ::WinHttpQueryOption(request_.get(), WINHTTP_OPTION_HTTP_PROTOCOL_USED,
                                            &protocol, &size) != FALSE &&
                       (protocol & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0;
    const std::optional<std::string> head = header(WINHTTP_QUERY_RAW_HEADERS_CRLF);
    if (http2 || !head || !head->starts_with("HTTP/1")) return statusTextOfCode(status());
    const std::string_view status_line = *head;
    return statusTextOfLine(status_line.substr(0, status_line.find_first_of("\r\n")));
  }

  // The Location field, blanks trimmed; empty when there is none.
  std::string location() const {
    return std::string(trimBlanks(header(WINHTTP_QUERY_LOCATION).value_or("")));
  }

  bool gzip() const {
    const std::optional<std::string> encoding = header(WINHTTP_QUERY_CONTENT_ENCODING);
    return encoding && equalsIgnoringCase(trimBlanks(*encoding), "gzip");
  }

  base::Result<std::size_t> read(std::span<char> into) {
    if (!request_) return std::size_t{0};
    const auto room =
        static_cast<DWORD>(std::min<std::size_t>(into.size(), std::numeric_limits<DWORD>::max()));
    DWORD got = 0;
    if (::WinHttpReadData(request_.get(), into.data(), room, &got) == FALSE) return failure();
    return std::size_t{got};
  }

  // Ends the transfer; an unread body is not waited for.
  void close() {
    request_.reset(nullptr);
    connection_.reset(nullptr);
  }

  const std::string& url() const { return url_; }

 private:
  base::Result<void> open(const Request& request) {
    // The target is handed over as it is: WinHTTP is told to escape nothing, and sends it as
    // UTF-8.
    const DWORD flags = (request.origin.https ? WINHTTP_FLAG_SECURE : 0) |
                        WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    request_.reset(::WinHttpOpenRequest(connection_.get(), L"GET", wide(request.target).c_str(),
                                        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        flags));
    if (!request_) return failure();
    DWORD features =
        WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    if (::WinHttpSetOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features,
                           sizeof features) == FALSE) {
      return failure();
    }
    if (base::Result<void> proxied = setProxy(request_.get(), request.proxy); !proxied) {
      return proxied;
    }
    ::WinHttpSetTimeouts(request_.get(), kConnectMilliseconds, kConnectMilliseconds,
                         kHandshakeMilliseconds, kHandshakeMilliseconds);
    DWORD handshake_limit = kHandshakeMilliseconds;
    ::WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &handshake_limit,
                       sizeof handshake_limit);
    std::string fields = "Accept-Encoding: gzip\r\n";
    if (!request.referer.empty()) fields += "Referer: " + request.referer + "\r\n";
    const std::wstring wide_fields = wide(fields);
    if (::WinHttpAddRequestHeaders(
            request_.get(), wide_fields.c_str(), static_cast<DWORD>(wide_fields.size()),
            WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE) == FALSE) {
      return failure();
    }
    return {};
  }

  // The proxy is set on every request, direct included, so that no system setting applies.
  base::Result<void> setProxy(HINTERNET handle, const std::string& proxy) const {
    std::wstring server = wide(proxy);
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType =
        proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = proxy.empty() ? nullptr : server.data();
    if (::WinHttpSetOption(handle, WINHTTP_OPTION_PROXY, &info, sizeof info) == FALSE) {
      return failure();
    }
    return {};
  }

  // Returns a header field of the response (or the whole head), or nullopt when it is absent.
  std::optional<std::string> header(DWORD query) const {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request_.get(), query, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::WinHttpQueryHeaders(request_.get(), query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(),
                              &size, WINHTTP_NO_HEADER_INDEX) == FALSE) {
      return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return narrow(text);
  }

  base::Error failure() const { return getError(url_, lastErrorText()); }

  std::string url_;
  Handle connection_;
  Handle request_;
};

class WinHttpBody final : public Body {
 public:
  explicit WinHttpBody(std::unique_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  base::Result<std::size_t> read(std::span<char> into) override { return exchange_->read(into); }
  void close() override { exchange_->close(); }

 private:
  std::unique_ptr<Exchange> exchange_;
};

// Returns `url` with every byte that a request line cannot carry escaped as %XX: a redirect's
// Location comes from the server, unlike the first URL, which goes out as composed.
std::string escapedForRequest(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      escaped.push_back('%');
      escaped.push_back(kHex[byte >> 4U]);
      escaped.push_back(kHex[byte & 0x0FU]);
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

class WinHttpClient final : public HttpsClient {
 public:
  base::Result<Response> get(std::string_view url) override {
    base::Result<RequestURL> parts = parseRequestURL(url);
    if (!parts) return parts.error();
    if (!environment_) environment_ = ProxyEnvironment::fromProcess();  // once, at the first
    base::Result<Request> request = prepared(std::string(url), parts->location, parts->target);
    for (int sent = 1; request; ++sent) {
      const HINTERNET session = sessionFor(request->proxy);
      if (session == nullptr) return getError(request->url, lastErrorText());
      auto exchange = std::make_unique<Exchange>(request->url);
      if (base::Result<void> started = exchange->start(session, *request); !started) {
        return started.error();
      }
      const int status = exchange->status();
      const std::string location = exchange->location();
      if (!isRedirect(status) || location.empty())
        return responseOf<WinHttpBody>(std::move(exchange));
      exchange->close();
      if (sent == kMaxRequests) return getError(location, "stopped after 10 redirects");
      request = redirected(*request, location);
    }
    return request.error();
  }

 private:
  // Returns the session for requests through `proxy` (empty: direct), opened at its first
  // request, so that the URL line goes out without waiting for WinHTTP. The proxy is set on
  // each request too, but Wine's WinHTTP takes it from the session alone.
  HINTERNET sessionFor(const std::string& proxy) {
    Handle& session = sessions_[proxy];
    if (session) return session.get();
    const std::wstring server = wide(proxy);
    session.reset(::WinHttpOpen(
        wide(kUserAgent).c_str(),
        proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
        proxy.empty() ? WINHTTP_NO_PROXY_NAME : server.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return nullptr;
    // HTTP/2 where the system has it; older systems refuse the option and speak HTTP/1.1.
    DWORD protocols = WINHTTP_PROTOCOL_FLAG_HTTP2;
    ::WinHttpSetOption(session.get(), WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &protocols,
                       sizeof protocols);
    DWORD per_server = kMaxConnectionsPerServer;
    ::WinHttpSetOption(session.get(), WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &per_server,
                       sizeof per_server);
    return session.get();
  }

  // Returns the request for `url`, its proxy chosen by the environment's rules.
  base::Result<Request> prepared(std::string url, std::string_view location,
                                 std::string target) const {
    base::Result<Origin> origin = originOf(location);
    if (!origin) return getError(url, origin.error().message);
    base::Result<std::string> proxy =
        selectProxy(*environment_, origin->scheme, origin->host, origin->port);
    if (!proxy) return getError(url, proxy.error().message);
    std::string winhttp_proxy;
    if (!proxy->empty()) {
      base::Result<std::string> usable = winhttpProxy(*proxy);
      if (!usable) return getError(url, usable.error().message);
      winhttp_proxy = std::move(*usable);
    }
    return Request{
        std::move(url), std::move(target), std::move(*origin), {}, std::move(winhttp_proxy)};
  }

  // Returns the request for `location`, resolved against the URL of `previous`.
  base::Result<Request> redirected(const Request& previous, const std::string& location) const {
    const std::optional<std::string> resolved = resolveReference(previous.url, location);
    // A Location that names no usable origin fails as the libcurl client's does, naming it.
    const base::Result<Origin> origin = resolved ? originOf(*resolved) : base::Error{""};
    if (!origin || origin->host.find_first_of(" \t") != std::string::npos) {
      return getError(location, "malformed URL");
    }
    const std::string next_url = escapedForRequest(resolved->substr(0, resolved->find('#')));
    base::Result<RequestURL> parts = parseRequestURL(next_url);
    if (!parts) return parts.error();
    base::Result<Request> next = prepared(next_url, parts->location, parts->target);
    if (!next) return next;
    const bool downgrade = previous.origin.https && !next->origin.https;
    if (!downgrade) next->referer = previous.url.substr(0, previous.url.find('#'));
    return next;
  }

  std::map<std::string, Handle> sessions_;
  std::optional<ProxyEnvironment> environment_;
};

}  // namespace

std::unique_ptr<HttpsClient> makeHttpsClient() { return std::make_unique<WinHttpClient>(); }

}  // namespace net
