// What the HTTPS client takes from the process environment, read once for the whole run.
#ifndef ISSUE_REPORT_NET_CLIENT_ENVIRONMENT_H_
#define ISSUE_REPORT_NET_CLIENT_ENVIRONMENT_H_

#include <optional>
#include <string>

#include "net/proxy.h"

namespace net {

struct ClientEnvironment {
  ProxyEnvironment proxies;
  // SSL_CERT_FILE and SSL_CERT_DIR: root certificates in place of the system's, as for every
  // OpenSSL program; unset when empty.
  std::optional<std::string> ssl_cert_file;
  std::optional<std::string> ssl_cert_dir;

  // Returns the values of the running process.
  static ClientEnvironment fromProcess();
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_CLIENT_ENVIRONMENT_H_
