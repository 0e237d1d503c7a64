// The HTTPS client: one GET, its status and its body as a stream.
#ifndef ISSUE_REPORT_NET_HTTPS_CLIENT_H_
#define ISSUE_REPORT_NET_HTTPS_CLIENT_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "net/body.h"

namespace net {

struct Response {
  int status = 0;
  std::string status_text;  // "404 Not Found": the code and the reason phrase
  std::unique_ptr<Body> body;
};

class HttpsClient {
 public:
  virtual ~HttpsClient() = default;

  // Sends a GET of `url`, whose path and query go out byte for byte as written, and returns
  // the response once its head has arrived, or the failure: "parse" for a URL that cannot be
  // sent, "Get" and the quoted URL for a failed exchange.
  virtual base::Result<Response> get(std::string_view url) = 0;
};

// Returns the client of the platform, with its default settings.
std::unique_ptr<HttpsClient> makeHttpsClient();

}  // namespace net

#endif  // ISSUE_REPORT_NET_HTTPS_CLIENT_H_
