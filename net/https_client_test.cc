/*
 * Checks the error texts of two requests that end without a response: one whose URL has a tab in
 * it, and one whose connection is refused.
 */
#include "net/https_client.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

TEST(HttpsClient, UnsendableURLFailsBeforeAnythingIsSent) {
  const std::unique_ptr<HttpsClient> client = makeHttpsClient();
  const base::Result<Response> response = client->get("https://127.0.0.1:9/search/issues?q=a\tb");
  ASSERT_FALSE(response);
  // The URL is quoted with its tab written as an escape, so the message itself holds no raw
  // control byte.
  EXPECT_EQ(
      response.error().message,
      "parse \"https://127.0.0.1:9/search/issues?q=a\\tb\": invalid control character in URL");
}

TEST(HttpsClient, RefusedConnectionNamesTheURL) {
  // Nothing listens on the loopback address's discard port, which no proxy is used for.
  const std::unique_ptr<HttpsClient> client = makeHttpsClient();
  const base::Result<Response> response = client->get("https://127.0.0.1:9/search/issues?q=x");
  ASSERT_FALSE(response);
  const std::string prefix = "Get \"https://127.0.0.1:9/search/issues?q=x\": ";
  // Only the prefix is compared in full; the cause after it just has to be non-empty.
  EXPECT_TRUE(response.error().message.starts_with(prefix)) << response.error().message;
  EXPECT_GT(response.error().message.size(), prefix.size()) << "no cause";
}

}  // namespace
}  // namespace net
