// The HTTPS client's rules around its exchanges: the request URL's checks, the proxy of each
// request, redirects and their Referer, the limit of ten requests, gzip, and the wording of a
// failure.
#ifndef ISSUE_REPORT_NET_FETCH_DRIVER_H_
#define ISSUE_REPORT_NET_FETCH_DRIVER_H_

#include <functional>
#include <memory>

#include "net/client_environment.h"
#include "net/https_client.h"
#include "net/transport.h"

namespace net {

// Returns a client that makes its exchanges on `transport` and reads its environment through
// `read_environment` once, at the first request.
std::unique_ptr<HttpsClient> makeFetchDriver(std::unique_ptr<Transport> transport,
                                             std::function<ClientEnvironment()> read_environment);

}  // namespace net

#endif  // ISSUE_REPORT_NET_FETCH_DRIVER_H_
