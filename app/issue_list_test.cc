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

TEST_F(IssueListTest, OneItem) {
  const std::string want =
      "<h1>1 issues</h1>\n"
      "<table>\n"
      "<tr style='text-align: left'>\n"
      "\t<th>#</th>\n"
      "\t<th>State</th>\n"
      "\t<th>User</th>\n"
      "\t<th>Title</th>\n"
      "</tr>\n"
      "\n"
      "<tr>\n"
      "\t<td><a href='https://github.com/o/r/issues/42'>42</a></td>\n"
      "\t<td>open</td>\n"
      "\t<td><a href='https://github.com/alice'>alice</a>\n"
      "</td>\n"
      "\t<td><a href='https://github.com/o/r/issues/42'>Crash on start</a></td>\n"
      "</tr>\n"
      "\n"
      "</table>\n";
  const base::MemoryOutput out = render(makeResult(1, {kPlain}));
  EXPECT_EQ(out.text(), want);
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

TEST_F(IssueListTest, NegativeTotalAndNumber) {
  const base::MemoryOutput out =
      render(makeResult(-3, {{-9, "https://x/", "t", "open", "u", "https://u/"}}));
  EXPECT_EQ(out.text(), heading("-3") +
                            "\n<tr>\n"
                            "\t<td><a href='https://x/'>-9</a></td>\n"
                            "\t<td>open</td>\n"
                            "\t<td><a href='https://u/'>u</a>\n"
                            "</td>\n"
                            "\t<td><a href='https://x/'>t</a></td>\n"
                            "</tr>\n" +
                            std::string(kTail));
}

// Empty texts leave empty cells and targets, and an empty value is no write at all.
TEST_F(IssueListTest, EmptyValues) {
  const base::MemoryOutput out = render(makeResult(1, {{0, "", "", "", "", ""}}));
  EXPECT_EQ(out.text(), heading("1") +
                            "\n<tr>\n"
                            "\t<td><a href=''>0</a></td>\n"
                            "\t<td></td>\n"
                            "\t<td><a href=''></a>\n"
                            "</td>\n"
                            "\t<td><a href=''></a></td>\n"
                            "</tr>\n" +
                            std::string(kTail));
  for (const std::string& piece : out.writes()) EXPECT_FALSE(piece.empty());
  EXPECT_EQ(out.writes().size(), 19U - 6U);  // the six empty texts, the issue's link twice
}

TEST_F(IssueListTest, HostileValues) {
  const IssueFields hostile = {
      5,
      "javascript:alert(document.cookie)",
      "<script>alert('x')</script> & \"more\"\nsecond line +1\0"sv,
      "<b>open</b>",
      "eve' onmouseover='x",
      "https://x/?a=1&b=2+3' onclick='y",
  };
  const base::MemoryOutput out = render(makeResult(1, {hostile}));
  EXPECT_EQ(out.text(), heading("1") +
                            "\n<tr>\n"
                            "\t<td><a href='#blockedlink'>5</a></td>\n"
                            "\t<td>&lt;b&gt;open&lt;/b&gt;</td>\n"
                            "\t<td><a href='https://x/?a=1&amp;b=2&#43;3%27%20onclick=%27y'>"
                            "eve&#39; onmouseover=&#39;x</a>\n"
                            "</td>\n"
                            "\t<td><a href='#blockedlink'>"
                            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &#34;more&#34;\n"
                            "second line &#43;1\xEF\xBF\xBD</a></td>\n"
                            "</tr>\n" +
                            std::string(kTail));
}

TEST_F(IssueListTest, UnsafeAuthorLinkAlone) {
  const IssueFields fields = {1,         "https://github.com/o/r/issues/1",         "t", "open",
                              "mallory", "data:text/html,<script>alert(1)</script>"};
  const base::MemoryOutput out = render(makeResult(1, {fields}));
  EXPECT_EQ(out.text(), heading("1") +
                            "\n<tr>\n"
                            "\t<td><a href='https://github.com/o/r/issues/1'>1</a></td>\n"
                            "\t<td>open</td>\n"
                            "\t<td><a href='#blockedlink'>mallory</a>\n"
                            "</td>\n"
                            "\t<td><a href='https://github.com/o/r/issues/1'>t</a></td>\n"
                            "</tr>\n" +
                            std::string(kTail));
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
