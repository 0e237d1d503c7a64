// The issue search client: its records, as the search answer fills them.
#ifndef ISSUE_REPORT_GITHUB_GITHUB_H_
#define ISSUE_REPORT_GITHUB_GITHUB_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "github/datetime.h"

namespace github {

// The author of an issue.
struct User {
  std::string Login;    // "login" in any letter case
  std::string HTMLURL;  // "html_url"
};

// One issue of the answer.
struct Issue {
  std::int64_t Number = 0;  // "number" in any letter case
  std::string HTMLURL;      // "html_url"
  std::string Title;        // "title" in any letter case
  std::string State;        // "state" in any letter case
  ::github::User User;      // "user" in any letter case; held by value, never absent
  DateTime CreatedAt;       // "created_at"
  std::string Body;         // "body" in any letter case
};

// The issues of the answer: absent as a whole (no "items", or null) or a list whose positions
// may hold no issue (a null element).
using IssueList = std::optional<std::vector<std::unique_ptr<Issue>>>;

// The decoded search answer.
struct IssuesSearchResult {
  std::int64_t TotalCount = 0;  // "total_count"
  IssueList Items;              // "items" in any letter case
};

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_GITHUB_H_
