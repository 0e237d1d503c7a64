// The query text of a search: the words joined, then decoded as a URL query component.
#ifndef ISSUE_REPORT_GITHUB_QUERY_H_
#define ISSUE_REPORT_GITHUB_QUERY_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace github {

// Returns the words joined with "&": no words give the empty text.
std::string joinTerms(const std::vector<std::string>& terms);

// Decodes `text` as a URL query component: "%" and two hexadecimal digits give that byte and
// "+" gives a space. Fails with "invalid URL escape " and the quoted malformed escape.
base::Result<std::string> decodeQueryComponent(std::string_view text);

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_QUERY_H_
