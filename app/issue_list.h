// The issue list report: an HTML fragment with a heading that gives the total count and a table
// with one row per issue (number, state, author, title; the number, title and author linked).
#ifndef ISSUE_REPORT_APP_ISSUE_LIST_H_
#define ISSUE_REPORT_APP_ISSUE_LIST_H_

#include "base/error.h"
#include "base/output_stream.h"
#include "github/github.h"

namespace app {

// Prepares the program-wide report template "issuelis" once, at start-up: joins its literal
// text into the runs that are each written at once and settles the escaping of each value from
// its place. Returns success for the built-in template; the failure it could return stops the
// program at start-up, before the search (main's start-up failure path).
base::Result<void> prepareIssueList();

// Writes the report for `result` to `out` piece by piece as it goes: each run of literal text in
// one write, each non-empty escaped value in one write of its own. Returns the first write's
// failure unchanged, or the failure for an absent element of Items; what was written stays.
// Prepares the template first if prepareIssueList has not run.
base::Result<void> renderIssueList(base::OutputStream& out,
                                   const github::IssuesSearchResult& result);

}  // namespace app

#endif  // ISSUE_REPORT_APP_ISSUE_LIST_H_
