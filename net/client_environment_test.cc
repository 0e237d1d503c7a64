/*
 * Sets variables in the test process itself, reads them through fromProcess and unsets them again,
 * since the environment is shared by the whole process.
 */
#include "net/client_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace net {
namespace {

// Windows' environment names ignore letter case: there both spellings are one variable.
#ifndef _WIN32
TEST(ClientEnvironment, UpperCaseFirstThenLowerCase) {
  ::setenv("HTTPS_PROXY", "", 1);
  ::setenv("https_proxy", "http://lower:1", 1);
  ::setenv("NO_PROXY", "upper.example", 1);
  ::setenv("no_proxy", "lower.example", 1);
  const ProxyEnvironment environment = ClientEnvironment::fromProcess().proxies;
  // An empty HTTPS_PROXY counts as unset, so the lower-case name is asked next; NO_PROXY has a
  // value and ends its search at once.
  EXPECT_EQ(environment.https_proxy, "http://lower:1");
  EXPECT_EQ(environment.no_proxy, "upper.example");
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy"}) ::unsetenv(name);
}

TEST(ClientEnvironment, EmptyCertificateVariablesAreUnset) {
  ::setenv("SSL_CERT_FILE", "", 1);
  ::setenv("SSL_CERT_DIR", "/roots", 1);
  const ClientEnvironment environment = ClientEnvironment::fromProcess();
  // firstSet yields an empty string here, which unlessEmpty turns into nullopt.
  EXPECT_EQ(environment.ssl_cert_file, std::nullopt);
  EXPECT_EQ(environment.ssl_cert_dir, "/roots");
  for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) ::unsetenv(name);
}
#endif

}  // namespace
}  // namespace net
