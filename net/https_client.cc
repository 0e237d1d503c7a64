/*
 * Joins the fetch driver to the curl transport and the process's environment.
 */
#include "net/https_client.h"

#include "net/fetch_driver.h"
#include "net/transport.h"

namespace net {

std::unique_ptr<HttpsClient> makeHttpsClient() {
  return makeFetchDriver(makeCurlTransport(), &ClientEnvironment::fromProcess);
}

}  // namespace net
