// Choosing the proxy of a request from the process environment.
#ifndef ISSUE_REPORT_NET_PROXY_H_
#define ISSUE_REPORT_NET_PROXY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace net {

// The environment variables that choose proxies, each taken from its upper-case name or, when
// that is empty or unset, from its lower-case one (ClientEnvironment::fromProcess reads them).
struct ProxyEnvironment {
  std::string https_proxy;     // HTTPS_PROXY, https_proxy
  std::string http_proxy;      // HTTP_PROXY, http_proxy
  std::string no_proxy;        // NO_PROXY, no_proxy
  std::string request_method;  // REQUEST_METHOD: set when running as a CGI program
};

// Returns the proxy URL for a request to `host` and `port` by `scheme` ("https" or "http"), or
// an empty text to go direct. Fails for an http request that would use HTTP_PROXY while
// REQUEST_METHOD is set: in a CGI program that variable may come from the client.
base::Result<std::string> selectProxy(const ProxyEnvironment& environment, std::string_view scheme,
                                      std::string_view host, std::uint16_t port);

}  // namespace net

#endif  // ISSUE_REPORT_NET_PROXY_H_
