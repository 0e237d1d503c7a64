// The rules of the HTTPS client's requests: the request limit, the User-Agent, which statuses
// redirect, reading header values, and the response handed out.
#ifndef ISSUE_REPORT_NET_CLIENT_RULES_H_
#define ISSUE_REPORT_NET_CLIENT_RULES_H_

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "net/gzip_body.h"
#include "net/https_client.h"

namespace net {

inline constexpr int kMaxRequests = 10;  // redirects included
inline constexpr const char* kUserAgent = "issue-report/" ISSUE_REPORT_VERSION;

inline bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header names and the gzip token compare without regard to ASCII letter case.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x | 0x20 : x) == (y >= 'A' && y <= 'Z' ? y | 0x20 : y);
  });
}

inline std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The response of a finished exchange: its status, and its body read through `ExchangeBody`
// over the exchange, with gzip undone where the server sent it so.
template <typename ExchangeBody, typename Exchange>
Response responseOf(std::unique_ptr<Exchange> exchange) {
  Response response;
  response.status = exchange->status();
  response.status_text = exchange->statusText();
  const bool gzip = exchange->gzip();
  std::string url = exchange->url();
  response.body = std::make_unique<ExchangeBody>(std::move(exchange));
  if (gzip) response.body = makeGzipBody(std::move(response.body), std::move(url));
  return response;
}

}  // namespace net

#endif  // ISSUE_REPORT_NET_CLIENT_RULES_H_
