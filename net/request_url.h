// The checks a request URL passes before anything is sent, and its parts as they go out.
#ifndef ISSUE_REPORT_NET_REQUEST_URL_H_
#define ISSUE_REPORT_NET_REQUEST_URL_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace net {

struct RequestURL {
  std::string location;  // scheme, host and path: what the connection is made to
  std::string target;    // path, "?" and the query up to the first "#", byte for byte
};

// Splits `url` into where it goes and what is asked for there. Fails, with "parse", the quoted
// URL and the cause, on a malformed escape in the fragment or a control byte before it.
base::Result<RequestURL> parseRequestURL(std::string_view url);

}  // namespace net

#endif  // ISSUE_REPORT_NET_REQUEST_URL_H_
