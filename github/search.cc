/*
 * Runs a search in a fixed order: the query text is built and checked, the URL line written, the
 * request sent, and the answer decoded only for status 200. Once there is a response, its body is
 * closed on each way out.
 */
#include "github/search.h"

#include "github/decode.h"
#include "github/query.h"
#include "platform/fatal.h"

namespace github {

base::Result<std::unique_ptr<IssuesSearchResult>> SearchIssues(
    const std::vector<std::string>& terms, net::HttpsClient& client, base::OutputStream& out) {
  base::Result<std::string> q = decodeQueryComponent(joinTerms(terms));
  if (!q) platform::fatal(q.error().message);
  const std::string url = std::string(kEndpointPrefix) + *q;
  // The URL line goes out first, whatever becomes of the request; a failed write changes nothing.
  (void)out.write(url + "\n");

  base::Result<net::Response> response = client.get(url);
  if (!response) return response.error();
  if (response->status != 200) {
    response->body->close();
    return base::Error{"search query failed: " + response->status_text};
  }
  auto result = std::make_unique<IssuesSearchResult>();
  base::Result<void> decoded = decodeSearchResult(*response->body, *result);
  // Closed before the outcome of decoding is looked at, so a failed decode closes it too.
  response->body->close();
  if (!decoded) return decoded.error();
  return result;
}

}  // namespace github
