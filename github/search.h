// The search: one request to the issue search, its answer decoded.
#ifndef ISSUE_REPORT_GITHUB_SEARCH_H_
#define ISSUE_REPORT_GITHUB_SEARCH_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/output_stream.h"
#include "github/github.h"
#include "net/https_client.h"

namespace github {

// Where every search goes; the decoded query text follows it directly.
inline constexpr std::string_view kEndpointPrefix = "https://api.github.com/search/issues?q=";

// Searches for `terms`: joins them with "&", decodes the text as a URL query component, writes
// the request URL and a line feed to `out` (ignoring a failed write), sends the GET through
// `client` and decodes a 200 answer. Returns the new result or the failure, unchanged, or
// "search query failed: " and the status text for another status. A malformed escape in the
// query text ends the process with the fatal log line before anything is written or sent.
base::Result<std::unique_ptr<IssuesSearchResult>> SearchIssues(
    const std::vector<std::string>& terms, net::HttpsClient& client, base::OutputStream& out);

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_SEARCH_H_
