#include "net/client_environment.h"

#include <cstdlib>

namespace net {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

ClientEnvironment ClientEnvironment::fromProcess() {
  return {ProxyEnvironment::fromProcess(), variable("SSL_CERT_FILE"), variable("SSL_CERT_DIR")};
}

}  // namespace net
