#include "net/client_environment.h"

#include <initializer_list>
#include <utility>

#include "platform/environment.h"

namespace net {
namespace {

// Returns the value of the first of `names` that is set and not empty; empty when none is.
std::string firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::optional<std::string> value = platform::environmentVariable(name);
    if (value && !value->empty()) return std::move(*value);
  }
  return {};
}

std::optional<std::string> unlessEmpty(std::string value) {
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

ClientEnvironment ClientEnvironment::fromProcess() {
  ProxyEnvironment proxies{firstSet({"HTTPS_PROXY", "https_proxy"}),
                           firstSet({"HTTP_PROXY", "http_proxy"}),
                           firstSet({"NO_PROXY", "no_proxy"}), firstSet({"REQUEST_METHOD"})};
  return {std::move(proxies), unlessEmpty(firstSet({"SSL_CERT_FILE"})),
          unlessEmpty(firstSet({"SSL_CERT_DIR"}))};
}

}  // namespace net
