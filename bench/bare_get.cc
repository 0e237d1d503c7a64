// bare_get URL: one plain GET of URL through the libcurl stack that issue-report links, with the
// body thrown away. It takes the proxy from HTTPS_PROXY (or https_proxy) and the roots from
// SSL_CERT_FILE and SSL_CERT_DIR, as issue-report does, and asks for the answer the way it does
// (HTTP/2 over TLS, gzip, no Accept field), so that a run of each on the same answer shows what
// our own code adds beside what curl and its TLS library cost. Exit status 0 when the transfer
// completed with status 200, else 1 with curl's words on standard error.
#include <curl/curl.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// Returns the variable's value, or null when it is unset or empty.
const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::size_t discard(char* /*data*/, std::size_t size, std::size_t count, void* /*unused*/) {
  return size * count;
}

void useRoots(CURL* easy) {
  const char* file = environmentValue("SSL_CERT_FILE");
  const char* dir = environmentValue("SSL_CERT_DIR");
  if (file == nullptr && dir == nullptr) return;  // curl's own default: the system's bundle
  curl_easy_setopt(easy, CURLOPT_CAINFO, file);
  curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, file);
  curl_easy_setopt(easy, CURLOPT_CAPATH, dir);
  curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, dir);
}

int fail(const char* what) {
  static_cast<void>(std::fprintf(stderr, "bare_get: %s\n", what));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: bare_get URL");
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail("cannot start curl");
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Accept:");
  if (headers != nullptr) headers = curl_slist_append(headers, "Accept-Encoding: gzip");
  if (easy == nullptr || headers == nullptr) return fail("cannot set up curl");

  curl_easy_setopt(easy, CURLOPT_URL, argv[1]);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  const char* proxy = environmentValue("HTTPS_PROXY");
  if (proxy == nullptr) proxy = environmentValue("https_proxy");
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy != nullptr ? proxy : "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  useRoots(easy);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);

  const CURLcode code = curl_easy_perform(easy);
  if (code != CURLE_OK) return fail(curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return fail("the answer's status is not 200");
  // Nothing is cleaned up, and no exit handler runs: issue-report ends the same way.
  std::_Exit(0);
}
