// The transport over libcurl's multi interface, so that the body can be pulled by the reader
// as it arrives instead of pushed at it; the only file that knows curl.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/error.h"
#include "net/chunked_decoder.h"
#include "net/connect_deadlines.h"
#include "net/failure_cause.h"
#include "net/header_text.h"
#include "net/response_head.h"
#include "net/root_store.h"
#include "net/socket.h"
#include "net/transport.h"

namespace net {
namespace {

using Clock = ConnectDeadlines::Clock;

// Name lookup and TCP connection, and then the TLS handshake, each have a limit of their own
// (connect_deadlines.h); curl has one limit for both together, so ours are watched while the
// transfer is driven and curl's is only a backstop.
constexpr long kCurlConnectBackstopSeconds = 45;
constexpr long kKeepAliveSeconds = 30;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kMaxIdleConnections = 100;
constexpr int kPollMilliseconds = 200;
using base::kOutOfMemory;
#ifdef ISSUE_REPORT_TLS_STACK
// Our own TLS stack's key exchange: the post-quantum hybrid first, so that what is sent today
// cannot be read later by whoever keeps it until a quantum computer breaks X25519, and X25519
// beside it, so that a server without the hybrid answers at once instead of asking again; P-256
// and P-384 for servers with neither. Elsewhere the system's TLS library and its settings choose.
constexpr const char* kKeyExchangeGroups = "*X25519MLKEM768:*X25519:secp256r1:secp384r1";
#endif

// The header fields of every request, besides Host and the hop's own (Exchange::setHeaderFields):
// an empty "Accept:" removes the field that curl would add by itself, and gzip is asked for and
// undone by us (gzip_body.cc), so that a cut or inflating stream is ours to judge.
constexpr const char* kUserAgent = "issue-report/" ISSUE_REPORT_VERSION;
constexpr const char* kFixedHeaderFields[] = {"Accept:", "Accept-Encoding: gzip"};

constexpr std::string_view kSocks5 = "socks5://";

bool isSocks5(std::string_view proxy) {
  return equalsIgnoringCase(proxy.substr(0, kSocks5.size()), kSocks5);
}

// Returns the proxy URL in curl's terms: a socks5 proxy resolves the host names itself, which
// curl calls socks5h.
std::string curlProxy(std::string_view proxy) {
  if (isSocks5(proxy)) return "socks5h://" + std::string(proxy.substr(kSocks5.size()));
  return std::string(proxy);
}

// Returns the request target of `hop`: through an HTTP or HTTPS proxy, which forwards a plain
// http request itself, the whole URL; otherwise the path and query.
std::string requestTarget(const Hop& hop) {
  const bool forwarded = hop.url.scheme == "http" && !hop.proxy.empty() && !isSocks5(hop.proxy);
  return forwarded ? hop.url.origin + hop.url.target : hop.url.target;
}

TransferEnd::Kind kindOf(CURLcode code) {
  using Kind = TransferEnd::Kind;
  switch (code) {
  case CURLE_OK: return Kind::kNoError;
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE:
  case CURLE_HTTP2:  // the HTTP/2 connection failed: a GOAWAY, or a frame that broke its rules
  case CURLE_RECV_ERROR:
  case CURLE_SEND_ERROR: return Kind::kCutShort;
  case CURLE_HTTP2_STREAM: return Kind::kStreamReset;
  case CURLE_UNSUPPORTED_PROTOCOL: return Kind::kBadStatusLine;  // once a request is sent
  case CURLE_WEIRD_SERVER_REPLY: return Kind::kBadHead;
  case CURLE_BAD_CONTENT_ENCODING: return Kind::kBadTransferEncoding;  // we decode no other
  case CURLE_OUT_OF_MEMORY: return Kind::kOutOfMemory;
#if LIBCURL_VERSION_NUM >= 0x080600
  case CURLE_TOO_LARGE: return Kind::kOutOfMemory;  // curl 8's word for a long head
#endif
  case CURLE_COULDNT_RESOLVE_HOST: return Kind::kNameLookup;
  case CURLE_COULDNT_RESOLVE_PROXY: return Kind::kProxyLookup;
  case CURLE_PROXY: return Kind::kProxyRefused;
  case CURLE_COULDNT_CONNECT: return Kind::kNoConnection;
  case CURLE_SSL_CONNECT_ERROR: return Kind::kHandshake;
  case CURLE_PEER_FAILED_VERIFICATION: return Kind::kCertificate;
  case CURLE_SSL_CACERT_BADFILE: return Kind::kRootsUnreadable;
  case CURLE_OPERATION_TIMEDOUT: return Kind::kTimedOut;
  default: return Kind::kOther;
  }
}

// curl's handles, shared by the transport and the exchange on them: a body that outlives the
// client that gave it still reads, and closes, safely.
struct CurlHandles {
  CurlHandles() = default;
  CurlHandles(const CurlHandles&) = delete;
  CurlHandles& operator=(const CurlHandles&) = delete;
  ~CurlHandles() {
    curl_slist_free_all(fixed_header_fields);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* fixed_header_fields = nullptr;  // kFixedHeaderFields as curl takes them
  bool in_use = false;                        // an exchange holds the easy handle
  SystemVerification verification;            // as long as the connections that use it
};

// One request in flight on the transport's handles: its head as it arrives, and its body bytes
// waiting to be read.
class Exchange {
 public:
  explicit Exchange(std::shared_ptr<CurlHandles> handles)
      : handles_(std::move(handles)), multi_(handles_->multi), easy_(handles_->easy) {
    handles_->in_use = true;
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() { close(); }

  // Sends the request and waits for the head of the final response.
  base::Result<void> start(const Hop& hop, const ClientEnvironment& environment) {
    configure(hop);
    handles_->verification = {};
    configureCertificates(environment);
    deadlines_.emplace(Clock::now());
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return failure("cannot start");
    added_ = true;
    driveUntil([this] { return head_.complete(); });
    if (!head_.complete()) return failure(nullptr);
    return {};
  }

  const ResponseHead& head() const { return head_; }

  base::Result<std::size_t> read(std::span<char> into) {
    // A chunked body ends with its last chunk, whether or not curl sees that it has.
    driveUntil([this] { return pending_offset_ < pending_.size() || chunks_.ended(); });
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
    if (chunks_.ended()) return std::size_t{0};
    if (result_ != CURLE_OK || head_.chunked()) return failure(nullptr);
    return std::size_t{0};
  }

  void close() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    added_ = false;
    ended_ = true;
    if (holding_) handles_->in_use = false;
    holding_ = false;
  }

 private:
  void configure(const Hop& hop) {
    curl_easy_reset(easy_);
    error_text_[0] = '\0';
    // curl connects to the origin; the target goes out byte for byte as the URL's rules made it.
    location_ = hop.url.origin + "/";
    host_ = hop.url.host;
    target_ = requestTarget(hop);
    curl_easy_setopt(easy_, CURLOPT_URL, location_.c_str());
    curl_easy_setopt(easy_, CURLOPT_REQUEST_TARGET, target_.c_str());
    setHeaderFields(hop);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    // The body comes as sent, its chunk framing undone by our own rules (chunked_decoder.h).
    curl_easy_setopt(easy_, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kCurlConnectBackstopSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPINTVL, kKeepAliveSeconds);
    curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds);
    // The proxy is always chosen by the driver, never by curl from the environment.
    curl_proxy_ = curlProxy(hop.proxy);
    curl_easy_setopt(easy_, CURLOPT_PROXY, curl_proxy_.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_text_);
    configureTls();
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &Exchange::onHandshakeBegins);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &Exchange::onOpenSocket);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  }

  // Every header field of the request but Host, which curl writes from the URL: the User-Agent,
  // the hop's Referer when it has one, then the fixed fields.
  void setHeaderFields(const Hop& hop) {
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    referer_ = hop.referer;
    if (!referer_.empty()) curl_easy_setopt(easy_, CURLOPT_REFERER, referer_.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, handles_->fixed_header_fields);
  }

  // TLS 1.2 at least, with the origin and with an https proxy alike, whatever the TLS library
  // would allow on its own.
  void configureTls() {
    for (const CURLoption option : {CURLOPT_SSLVERSION, CURLOPT_PROXY_SSLVERSION}) {
      curl_easy_setopt(easy_, option, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    }
#ifdef ISSUE_REPORT_TLS_STACK
    // An https proxy's handshake keeps OpenSSL's own choice, which has the same two key shares.
    curl_easy_setopt(easy_, CURLOPT_SSL_EC_CURVES, kKeyExchangeGroups);
#endif
  }

  // The system's root certificates, unless SSL_CERT_FILE or SSL_CERT_DIR name others, as for
  // every OpenSSL program on the system.
  void configureCertificates(const ClientEnvironment& environment) {
    const std::optional<std::string>& file = environment.ssl_cert_file;
    const std::optional<std::string>& dir = environment.ssl_cert_dir;
    if (!file && !dir) {
      useSystemRoots();
      return;
    }
    // The same roots serve an https proxy.
    for (const CURLoption option : {CURLOPT_CAINFO, CURLOPT_PROXY_CAINFO}) {
      curl_easy_setopt(easy_, option, file ? file->c_str() : nullptr);
    }
    for (const CURLoption option : {CURLOPT_CAPATH, CURLOPT_PROXY_CAPATH}) {
      curl_easy_setopt(easy_, option, dir ? dir->c_str() : nullptr);
    }
  }

  // The system's roots: on Windows its chain engine, for the origin's handshake and a proxy's
  // (onHandshakeBegins); elsewhere the system's files, which curl knows.
  void useSystemRoots() {
    system_roots_ = true;
    preferHashedSystemDirectory();
  }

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

  // Runs the transfer until `done` holds or the transfer has ended.
  void driveUntil(const std::function<bool()>& done) {
    while (!done() && !ended_) {
      int running = 0;
      const CURLMcode code = curl_multi_perform(multi_, &running);
      if (code != CURLM_OK) {
        ended_ = true;
        result_ = CURLE_FAILED_INIT;
        own_cause_ = "the transfer could not be driven (error " + std::to_string(code) + ")";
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

  // Returns the cause when setting up the connection has taken longer than allowed. curl tells
  // the connect time only once the TLS handshake is done too, so the moment the TCP connection
  // stands is seen on the sockets that curl opened for this request.
  const char* expiredLimit() {
    curl_off_t ready = 0;  // microseconds until the request could be sent
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &ready);
    if (ready > 0 || head_.complete()) return nullptr;
    return deadlines_->expired(Clock::now(), anySocketConnected());
  }

  // curl asks for the TLS settings of a connection just before its handshake: with a proxy
  // tunnel, once the proxy has answered CONNECT (and before the https proxy's own handshake).
  static CURLcode onHandshakeBegins(CURL* /*easy*/, void* tls_context, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    exchange->deadlines_->handshakeBegins(Clock::now());
    if (exchange->system_roots_) verifyBySystem(tls_context, &exchange->handles_->verification);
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
    TransferEnd end;
    end.kind = kindOf(result_);
    end.stage = stage();
    end.code = static_cast<int>(result_);
    end.own_cause = own_cause_;
    if (handles_->verification.out_of_memory) end.own_cause = kOutOfMemory;
    if (cause != nullptr) end.own_cause = cause;
    long version = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_VERSION, &version);
    end.http1 = version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1;
    end.declared_length = head_.declaredLength();
    end.received = received_;
    end.chunks_unended = head_.chunked() && !chunks_.ended();
    takeProxyAnswer(end);
    end.host = host_;
    end.detail = error_text_;
    return base::Error{failureCause(end)};
  }

  // A proxy that refused the tunnel, or broke off before it stood, is the proxy's failure.
  void takeProxyAnswer(TransferEnd& end) const {
    long proxy_status = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &proxy_status);
    if (proxy_status >= 300) {
      end.kind = TransferEnd::Kind::kProxyRefused;
      end.proxy_status = static_cast<int>(proxy_status);
    } else if (!curl_proxy_.empty() && end.stage == TransferEnd::Stage::kConnecting &&
               end.kind == TransferEnd::Kind::kCutShort) {
      end.kind = TransferEnd::Kind::kProxyRefused;
    }
  }

  TransferEnd::Stage stage() const {
    if (head_.complete()) return TransferEnd::Stage::kBody;
    curl_off_t sent = 0;  // microseconds until the request could be sent
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &sent);
    return sent > 0 ? TransferEnd::Stage::kHead : TransferEnd::Stage::kConnecting;
  }

  // curl's callbacks run inside C code, which an exception must not cross: running out of
  // memory there ends the transfer with our own cause instead.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    try {
      ResponseHead& head = exchange->head_;
      if (!head.take(base::trimLineEnd({data, size * count}))) {
        exchange->own_cause_ = head.fault();
        return 0;
      }
    } catch (const std::bad_alloc&) {
      exchange->own_cause_ = kOutOfMemory;
      return 0;
    }
    return size * count;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* exchange = static_cast<Exchange*>(self);
    try {
      if (!exchange->takeBody({data, size * count})) return 0;
    } catch (const std::bad_alloc&) {
      exchange->own_cause_ = kOutOfMemory;
      return 0;
    }
    return size * count;
  }

  // Takes body bytes as they came; returns false when their chunk framing is broken.
  bool takeBody(std::string_view bytes) {
    const std::size_t before = pending_.size();
    if (!head_.chunked()) {
      pending_.append(bytes);
    } else if (!chunks_.take(bytes, pending_)) {
      own_cause_ = chunks_.fault();
      return false;
    }
    received_ += pending_.size() - before;
    return true;
  }

  std::shared_ptr<CurlHandles> handles_;
  CURLM* multi_;
  CURL* easy_;
  std::string location_, target_, referer_, curl_proxy_;  // curl keeps pointers to these
  std::string host_;
  ResponseHead head_;
  ChunkedDecoder chunks_;
  std::uint64_t received_ = 0;  // body bytes, chunk framing aside
  std::optional<ConnectDeadlines> deadlines_;
  std::vector<NativeSocket> sockets_;      // opened for this request; curl closes them
  char error_text_[CURL_ERROR_SIZE] = {};  // curl's words for a failure
  std::string own_cause_;                  // ours, where we end the transfer
  bool holding_ = true;                    // until closed: the easy handle is this exchange's
  bool system_roots_ = false;              // no SSL_CERT_FILE or SSL_CERT_DIR names others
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

class CurlTransport final : public Transport {
 public:
  base::Result<Answer> exchange(const Hop& hop, const ClientEnvironment& environment) override {
    if (!handles_) setUp();
    if (handles_->multi == nullptr || handles_->easy == nullptr ||
        handles_->fixed_header_fields == nullptr) {
      return base::Error{"cannot set up the HTTPS client"};
    }
    // One easy handle serves every exchange in turn.
    if (handles_->in_use) return base::Error{"the previous response's body is still open"};
    auto exchange = std::make_unique<Exchange>(handles_);
    if (base::Result<void> started = exchange->start(hop, environment); !started) {
      return started.error();
    }
    const ResponseHead& head = exchange->head();
    Answer answer{head.status(), head.statusText(), head.location(), head.gzip(), nullptr};
    answer.body = std::make_unique<CurlBody>(std::move(exchange));
    return answer;
  }

 private:
  // Done at the first exchange, not before: the URL line goes out without waiting for curl and
  // its TLS library to start.
  void setUp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handles_ = std::make_shared<CurlHandles>();
    CurlHandles& handles = *handles_;
    handles.multi = curl_multi_init();
    handles.easy = curl_easy_init();
    if (handles.multi != nullptr) {
      curl_multi_setopt(handles.multi, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    }
    for (const char* field : kFixedHeaderFields) {
      curl_slist* const appended = curl_slist_append(handles.fixed_header_fields, field);
      if (appended == nullptr) {  // out of memory: the exchange refuses to start
        curl_slist_free_all(handles.fixed_header_fields);
        handles.fixed_header_fields = nullptr;
        return;
      }
      handles.fixed_header_fields = appended;
    }
  }

  std::shared_ptr<CurlHandles> handles_;  // made at the first exchange
};

}  // namespace

std::unique_ptr<Transport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace net
