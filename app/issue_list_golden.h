// The report's layout as its tests expect it, written once: the golden head, row and tail with
// each value's place named in braces, and the writes and text of a report built from them. Used
// by issue_list_test.cc and fuzz/report_fuzzer.cc; a change of the layout is made here.
#ifndef ISSUE_REPORT_APP_ISSUE_LIST_GOLDEN_H_
#define ISSUE_REPORT_APP_ISSUE_LIST_GOLDEN_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/escape/escape.h"
#include "github/github.h"

namespace app::golden {

// clang-format off
constexpr std::string_view kHead =
    "<h1>{total} issues</h1>\n"
    "<table>\n"
    "<tr style='text-align: left'>\n"
    "\t<th>#</th>\n"
    "\t<th>State</th>\n"
    "\t<th>User</th>\n"
    "\t<th>Title</th>\n"
    "</tr>\n";

// Written once for every element of Items.
constexpr std::string_view kRow =
    "\n"
    "<tr>\n"
    "\t<td><a href='{issue_url}'>{number}</a></td>\n"
    "\t<td>{state}</td>\n"
    "\t<td><a href='{user_url}'>{login}</a>\n"
    "</td>\n"
    "\t<td><a href='{issue_url}'>{title}</a></td>\n"
    "</tr>\n";

constexpr std::string_view kTail =
    "\n"
    "</table>\n";
// clang-format on

// One row's values as the report writes them, each already escaped for its place.
struct Row {
  std::string issue_url{}, number{}, state{}, user_url{}, login{}, title{};

  // Returns the value that `name` stands for in kRow.
  std::string_view operator[](std::string_view name) const {
    if (name == "issue_url") return issue_url;
    if (name == "number") return number;
    if (name == "state") return state;
    if (name == "user_url") return user_url;
    if (name == "login") return login;
    if (name == "title") return title;
    return "{unknown value}";
  }
};

// Returns the writes of `layout` with each "{name}" replaced by value[name]: each run of literal
// text between two values in one write, each value in one write of its own, an empty value in
// none.
template <typename Values>
std::vector<std::string> writesOf(std::string_view layout, const Values& value) {
  std::vector<std::string> writes;
  for (std::size_t open = layout.find('{'); open != std::string_view::npos;
       open = layout.find('{')) {
    const std::size_t close = layout.find('}', open);
    if (open != 0) writes.emplace_back(layout.substr(0, open));
    const std::string_view text = value[layout.substr(open + 1, close - open - 1)];
    if (!text.empty()) writes.emplace_back(text);
    layout.remove_prefix(close + 1);
  }
  if (!layout.empty()) writes.emplace_back(layout);
  return writes;
}

// The heading's value.
struct Head {
  std::string total;

  std::string_view operator[](std::string_view name) const {
    if (name == "total") return total;
    return "{unknown value}";
  }
};

inline std::vector<std::string> headWrites(std::string total) {
  return writesOf(kHead, Head{std::move(total)});
}

inline std::vector<std::string> rowWrites(const Row& row) { return writesOf(kRow, row); }

// Returns the row of `issue`: each value through the escaper of its place.
inline Row rowOf(const github::Issue& issue) {
  const auto text = [](escape::Value value) {
    return std::string(escape::escapeHTMLText(value).view());
  };
  const auto link = [](escape::Value value) {
    return std::string(escape::escapeURLAttr(value).view());
  };
  return {.issue_url = link(issue.HTMLURL),
          .number = text(issue.Number),
          .state = text(issue.State),
          .user_url = link(issue.User.HTMLURL),
          .login = text(issue.User.Login),
          .title = text(issue.Title)};
}

inline std::vector<std::string> tailWrites() { return {std::string(kTail)}; }

inline std::string joined(const std::vector<std::string>& writes) {
  std::string text;
  for (const std::string& write : writes) text += write;
  return text;
}

// Returns the writes of a whole report: the head for `total`, one row for each of `rows`, the tail.
inline std::vector<std::string> reportWrites(std::string total, const std::vector<Row>& rows) {
  std::vector<std::string> writes = headWrites(std::move(total));
  for (const Row& row : rows) {
    const std::vector<std::string> more = rowWrites(row);
    writes.insert(writes.end(), more.begin(), more.end());
  }
  writes.push_back(std::string(kTail));
  return writes;
}

inline std::string report(std::string total, const std::vector<Row>& rows) {
  return joined(reportWrites(std::move(total), rows));
}

// The text of a row up to its first value: where a row stops whose element of Items is absent.
constexpr std::string_view kRowStart = kRow.substr(0, kRow.find('{'));

// Returns "LINE:COLUMN" of the row's first value in the template's source text, which writes the
// head and the row as laid out above, each value as an action "{{" reference "}}", and the row
// section after an action "{{range .Items}}" that ends the head's last line. The row's first value
// stands on a line of the row's own, so the reference begins two bytes after kRowStart's last line
// feed.
inline std::string absentItemPosition() {
  const auto lineFeeds = [](std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::size_t line = 1 + lineFeeds(kHead) + lineFeeds(kRowStart);
  const std::size_t column = kRowStart.size() - (kRowStart.rfind('\n') + 1) + 2;
  return std::to_string(line) + ":" + std::to_string(column);
}

// The failure of a report that meets an absent element of Items.
inline std::string absentItemMessage() {
  return "template: issuelis:" + absentItemPosition() +
         ": executing \"issuelis\" at <.HTMLURL>: "
         "the element of Items is an empty std::unique_ptr<github::Issue>, "
         "so its field HTMLURL cannot be read";
}

}  // namespace app::golden

#endif  // ISSUE_REPORT_APP_ISSUE_LIST_GOLDEN_H_
