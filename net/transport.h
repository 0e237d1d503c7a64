// One exchange of the HTTPS client: a request out, the head of its final response back. The
// transport knows nothing of redirects; the fetch driver decides what is sent, and where.
#ifndef ISSUE_REPORT_NET_TRANSPORT_H_
#define ISSUE_REPORT_NET_TRANSPORT_H_

#include <memory>
#include <string>

#include "base/error.h"
#include "net/body.h"
#include "net/client_environment.h"
#include "net/url.h"

namespace net {

// A request as it goes out.
struct Hop {
  Url url;
  std::string referer;  // empty: no Referer field
  std::string proxy;    // the proxy URL; empty: straight to the host
};

// The final response of an exchange, once its head has come.
struct Answer {
  int status = 0;
  std::string status_text;
  std::string location;        // the Location field, blanks trimmed; empty when there is none
  bool gzip = false;           // whether the body is gzip-compressed
  std::unique_ptr<Body> body;  // as it arrives; a failed read gives the cause alone
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Sends `hop` and waits for the head of its final response. Fails with the cause alone. Only
  // one answer's body may be open at a time: the next exchange needs it closed.
  virtual base::Result<Answer> exchange(const Hop& hop, const ClientEnvironment& environment) = 0;
};

// Returns the transport over libcurl, which sets itself up at its first exchange.
std::unique_ptr<Transport> makeCurlTransport();

}  // namespace net

#endif  // ISSUE_REPORT_NET_TRANSPORT_H_
