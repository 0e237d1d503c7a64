// Decoding the search answer into the records.
#ifndef ISSUE_REPORT_GITHUB_DECODE_H_
#define ISSUE_REPORT_GITHUB_DECODE_H_

#include "base/byte_stream.h"
#include "base/error.h"
#include "github/github.h"

namespace github {

// Reads exactly one JSON value from `body` and stores it into `result`, which must be new and
// empty. Nothing more is read from `body` once the value is complete. Returns the reading
// failure, else the first date-time failure, else the first type mismatch; after a failure
// `result` holds whatever was stored and must be dropped.
base::Result<void> decodeSearchResult(base::ByteStream& body, IssuesSearchResult& result);

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_DECODE_H_
