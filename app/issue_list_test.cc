#include "app/issue_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/memory_output.h"

namespace app {
namespace {

using namespace std::string_view_literals;  // "\0"sv keeps a NUL inside a value

constexpr std::string_view kHead =
    "<tr style='text-align: left'>\n"
    "\t<th>#</th>\n"
    "\t<th>State</th>\n"
    "\t<th>User</th>\n"
    "\t<th>Title</th>\n"
    "</tr>\n";

constexpr std::string_view kTail = "\n</table>\n";

struct IssueFields {
  std::int64_t number;
  std::string_view url, title, state, login, user_url;
};

std::unique_ptr<github::Issue> makeIssue(const IssueFields& f) {
  auto issue = std::make_unique<github::Issue>();
  issue->Number = f.number;
  issue->HTMLURL = f.url;
  issue->Title = f.title;
  issue->State = f.state;
  issue->User.Login = f.login;
  issue->User.HTMLURL = f.user_url;
  issue->Body = "the body is not shown <script>";
  return issue;
}

constexpr IssueFields kPlain = {
    42,      "https://github.com/o/r/issues/42", "Crash on start", "open",
    "alice", "https://github.com/alice"};

constexpr std::string_view kPlainRow =
    "\n"
    "<tr>\n"
    "\t<td><a href='https://github.com/o/r/issues/42'>42</a></td>\n"
    "\t<td>open</td>\n"
    "\t<td><a href='https://github.com/alice'>alice</a>\n"
    "</td>\n"
    "\t<td><a href='https://github.com/o/r/issues/42'>Crash on start</a></td>\n"
    "</tr>\n";

constexpr IssueFields kSecond = {7,     "https://github.com/o/r/pull/7", "Add a test", "closed",
                                 "bob", "https://github.com/bob"};

constexpr std::string_view kSecondRow =
    "\n"
    "<tr>\n"
    "\t<td><a href='https://github.com/o/r/pull/7'>7</a></td>\n"
    "\t<td>closed</td>\n"
    "\t<td><a href='https://github.com/bob'>bob</a>\n"
    "</td>\n"
    "\t<td><a href='https://github.com/o/r/pull/7'>Add a test</a></td>\n"
    "</tr>\n";

std::string heading(std::string_view total) {
  return "<h1>" + std::string(total) + " issues</h1>\n<table>\n" + std::string(kHead);
}

github::IssuesSearchResult makeResult(std::int64_t total, const std::vector<IssueFields>& items) {
  github::IssuesSearchResult result;
  result.TotalCount = total;
  result.Items.emplace();
  for (const IssueFields& fields : items) result.Items->push_back(makeIssue(fields));
  return result;
}

class IssueListTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(prepareIssueList().has_value()); }

  // Renders `result` into a fresh stream and expects success.
  base::MemoryOutput render(const github::IssuesSearchResult& result) {
    base::MemoryOutput out;
    const base::Result<void> rendered = renderIssueList(out, result);
    EXPECT_TRUE(rendered.has_value()) << rendered.error().message;
    return out;
  }
};

TEST_F(IssueListTest, NoItems) {
  const std::string want =
      "<h1>0 issues</h1>\n"
      "<table>\n"
      "<tr style='text-align: left'>\n"
      "\t<th>#</th>\n"
      "\t<th>State</th>\n"
      "\t<th>User</th>\n"
      "\t<th>Title</th>\n"
      "</tr>\n"
      "\n"
      "</table>\n";
  github::IssuesSearchResult absent;
  github::IssuesSearchResult empty;
  empty.Items.emplace();
  for (const auto* result : {&absent, &empty}) {
    SCOPED_TRACE(result == &absent ? "absent" : "empty");
    const base::MemoryOutput out = render(*result);
    EXPECT_EQ(out.text(), want);
    const std::vector<std::string> writes = {
        "<h1>", "0", " issues</h1>\n<table>\n" + std::string(kHead), "\n</table>\n"};
    EXPECT_EQ(out.writes(), writes);
  }
}

// Each run of literal text is one write, and so is each value.
TEST_F(IssueListTest, WriteBoundaries) {
  const base::MemoryOutput out = render(makeResult(1, {kPlain}));
  const std::vector<std::string> want = {
      "<h1>",
      "1",
      " issues</h1>\n<table>\n" + std::string(kHead),
      "\n<tr>\n\t<td><a href='",
      "https://github.com/o/r/issues/42",
      "'>",
      "42",
      "</a></td>\n\t<td>",
      "open",
      "</td>\n\t<td><a href='",
      "https://github.com/alice",
      "'>",
      "alice",
      "</a>\n</td>\n\t<td><a href='",
      "https://github.com/o/r/issues/42",
      "'>",
      "Crash on start",
      "</a></td>\n</tr>\n",
      "\n</table>\n",
  };
  EXPECT_EQ(out.writes(), want);
}

TEST_F(IssueListTest, SeveralItemsUnderALargerTotal) {
  const base::MemoryOutput out = render(makeResult(1234, {kPlain, kSecond, kPlain}));
  EXPECT_EQ(out.text(), heading("1234") + std::string(kPlainRow) + std::string(kSecondRow) +
                            std::string(kPlainRow) + std::string(kTail));
}

// The same text in every text field: the link targets show escapeURLAttr (percent-encoding, then
// character references), the link texts and the state escapeHTMLText.
constexpr std::string_view kHostile = "<i x='1'>&+";

struct RowCase {
  std::string_view name;
  std::int64_t total;
  IssueFields issue;
  std::string_view total_text;  // as the heading shows it
  std::string_view row;
};

// Reports over one issue, each checked as heading, row and tail.
constexpr RowCase kRowCases[] = {
    {"plain letters and digits", 1, kPlain, "1", kPlainRow},
    {"negative total and number",
     -3,
     {-9, "https://x/", "t", "open", "u", "https://u/"},
     "-3",
     "\n<tr>\n"
     "\t<td><a href='https://x/'>-9</a></td>\n"
     "\t<td>open</td>\n"
     "\t<td><a href='https://u/'>u</a>\n"
     "</td>\n"
     "\t<td><a href='https://x/'>t</a></td>\n"
     "</tr>\n"},
    {"empty texts leave empty cells and targets",
     1,
     {0, "", "", "", "", ""},
     "1",
     "\n<tr>\n"
     "\t<td><a href=''>0</a></td>\n"
     "\t<td></td>\n"
     "\t<td><a href=''></a>\n"
     "</td>\n"
     "\t<td><a href=''></a></td>\n"
     "</tr>\n"},
    {"each place through its own escaper",
     5,
     {5, kHostile, kHostile, kHostile, kHostile, kHostile},
     "5",
     "\n<tr>\n"
     "\t<td><a href='%3ci%20x=%271%27%3e&amp;&#43;'>5</a></td>\n"
     "\t<td>&lt;i x=&#39;1&#39;&gt;&amp;&#43;</td>\n"
     "\t<td><a href='%3ci%20x=%271%27%3e&amp;&#43;'>&lt;i x=&#39;1&#39;&gt;&amp;&#43;</a>\n"
     "</td>\n"
     "\t<td><a href='%3ci%20x=%271%27%3e&amp;&#43;'>&lt;i x=&#39;1&#39;&gt;&amp;&#43;</a></td>\n"
     "</tr>\n"},
    {"line feed kept, NUL replaced",
     1,
     {1, "https://x/", "one\ntwo\0"sv, "open", "u", "https://u/"},
     "1",
     "\n<tr>\n"
     "\t<td><a href='https://x/'>1</a></td>\n"
     "\t<td>open</td>\n"
     "\t<td><a href='https://u/'>u</a>\n"
     "</td>\n"
     "\t<td><a href='https://x/'>one\ntwo\xEF\xBF\xBD</a></td>\n"
     "</tr>\n"},
    {"unsafe issue link blocked in both its targets",
     1,
     {5, "javascript:alert(document.cookie)", "t", "open", "eve", "https://github.com/eve"},
     "1",
     "\n<tr>\n"
     "\t<td><a href='#blockedlink'>5</a></td>\n"
     "\t<td>open</td>\n"
     "\t<td><a href='https://github.com/eve'>eve</a>\n"
     "</td>\n"
     "\t<td><a href='#blockedlink'>t</a></td>\n"
     "</tr>\n"},
    {"unsafe author link blocked alone",
     1,
     {1, "https://github.com/o/r/issues/1", "t", "open", "mallory",
      "data:text/html,<script>alert(1)</script>"},
     "1",
     "\n<tr>\n"
     "\t<td><a href='https://github.com/o/r/issues/1'>1</a></td>\n"
     "\t<td>open</td>\n"
     "\t<td><a href='#blockedlink'>mallory</a>\n"
     "</td>\n"
     "\t<td><a href='https://github.com/o/r/issues/1'>t</a></td>\n"
     "</tr>\n"},
};

TEST_F(IssueListTest, OneRow) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    const base::MemoryOutput out = render(makeResult(c.total, {c.issue}));
    const std::string text = out.text();
    const std::string head = heading(c.total_text);
    ASSERT_GE(text.size(), head.size() + kTail.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - kTail.size()), c.row);
    EXPECT_EQ(text.substr(text.size() - kTail.size()), kTail);
    for (const std::string& piece : out.writes()) EXPECT_FALSE(piece.empty());  // empty: no write
  }
}

constexpr std::string_view kAbsentItemMessage =
    "template: issuelis:11:16: executing \"issuelis\" at <.HTMLURL>: "
    "the element of Items is an empty std::unique_ptr<github::Issue>, "
    "so its field HTMLURL cannot be read";

// The row of an absent element stops just inside its first link target; the table stays open.
TEST_F(IssueListTest, AbsentItem) {
  struct Case {
    std::string_view name;
    std::size_t absent_at;
    std::string want;
  };
  const Case cases[] = {
      {"second of three", 1, heading("3") + std::string(kPlainRow) + "\n<tr>\n\t<td><a href='"},
      {"first of three", 0, heading("3") + "\n<tr>\n\t<td><a href='"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    github::IssuesSearchResult result = makeResult(3, {kPlain, kPlain, kPlain});
    (*result.Items)[c.absent_at].reset();
    base::MemoryOutput out;
    const base::Result<void> rendered = renderIssueList(out, result);
    ASSERT_FALSE(rendered.has_value());
    EXPECT_EQ(rendered.error().message, kAbsentItemMessage);
    EXPECT_EQ(out.text(), c.want);
    EXPECT_EQ(out.attempts(), out.writes().size());  // nothing was tried after the failure
  }
}

// A failed write ends the rendering at once with that write's error, whichever write it is.
TEST_F(IssueListTest, WriteFailureAtEachWrite) {
  const github::IssuesSearchResult result = makeResult(2, {kPlain, kSecond});
  const std::vector<std::string> all = render(result).writes();
  ASSERT_EQ(all.size(), 3U + 15U * 2U + 1U);
  const base::Error failure{"write /dev/stdout: broken pipe"};
  for (std::size_t k = 1; k <= all.size(); ++k) {
    SCOPED_TRACE(k);
    base::MemoryOutput out;
    out.failAt(k, failure);
    const base::Result<void> rendered = renderIssueList(out, result);
    ASSERT_FALSE(rendered.has_value());
    EXPECT_EQ(rendered.error(), failure);
    EXPECT_EQ(out.attempts(), k);
    EXPECT_EQ(out.writes(), std::vector<std::string>(
                                all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k - 1)));
  }
}

// Preparing again leaves the template as it was.
TEST_F(IssueListTest, PreparingTwice) {
  ASSERT_TRUE(prepareIssueList().has_value());
  EXPECT_EQ(render(makeResult(1, {kPlain})).text(),
            heading("1") + std::string(kPlainRow) + std::string(kTail));
}

}  // namespace
}  // namespace app
