// Decoding the search answer into the records.
#ifndef ISSUE_REPORT_GITHUB_DECODE_H_
#define ISSUE_REPORT_GITHUB_DECODE_H_

#include "base/byte_stream.h"
#include "base/error.h"
#include "github/github.h"

namespace github {

// Reads exactly one JSON value from `body` and stores it into `result`, which must be new and
// empty, as it arrives. Nothing more is read from `body` once the value is complete. Returns the
// reading failure, else the first date-time failure, else the first type mismatch. After a
// failure `result` is not the answer and its caller drops it; after a reading failure it is empty
// again (what was stored before the failure is cleared), after a date-time failure it holds what
// was stored before it, and after a type mismatch everything but the mismatched values.
base::Result<void> decodeSearchResult(base::ByteStream& body, IssuesSearchResult& result);

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_DECODE_H_
