/*
 * Checks what renderIssueList writes for a search result, byte for byte and write for write,
 * against reports built by the golden helpers. makeIssue and makeResult turn plain field values
 * into the structures the renderer takes, and the fixture prepares the template before each test
 * and hands back a recording stream. Expected rows are spelled out already escaped beside the raw
 * fields, so escaping is compared with fixed text. The later tests remove a list element or make a
 * chosen write fail, and check the error and what had been written by then.
 */
#include "app/issue_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/issue_list_golden.h"
#include "base/memory_output.h"

namespace app {
namespace {

using namespace std::string_view_literals;  // "\0"sv keeps a NUL inside a value

// An issue's fields as the test stores them, before any escaping.
struct IssueFields {
  std::int64_t number = 0;
  // The defaults let a case name just the fields it needs: {.number = 0} gives an issue whose five
  // texts are all empty.
  std::string_view url{}, title{}, state{}, login{}, user_url{};
};

std::unique_ptr<github::Issue> makeIssue(const IssueFields& f) {
  auto issue = std::make_unique<github::Issue>();
  issue->Number = f.number;
  issue->HTMLURL = f.url;
  issue->Title = f.title;
  issue->State = f.state;
  issue->User.Login = f.login;
  issue->User.HTMLURL = f.user_url;
  // No expected row holds this text, so a template that began to print the body would fail the
  // comparisons.
  issue->Body = "the body is not shown <script>";
  return issue;
}

constexpr IssueFields kPlain = {.number = 42,
                                .url = "https://github.com/o/r/issues/42",
                                .title = "Crash on start",
                                .state = "open",
                                .login = "alice",
                                .user_url = "https://github.com/alice"};

// Counterpart of kPlain, to be changed together with it. Escaping alters none of these values, so
// each reads the same as its field.
const golden::Row kPlainRow = {.issue_url = "https://github.com/o/r/issues/42",
                               .number = "42",
                               .state = "open",
                               .user_url = "https://github.com/alice",
                               .login = "alice",
                               .title = "Crash on start"};

// Differs from kPlain in every field, so rows that were swapped or mixed up could not pass as each
// other.
constexpr IssueFields kSecond = {.number = 7,
                                 .url = "https://github.com/o/r/pull/7",
                                 .title = "Add a test",
                                 .state = "closed",
                                 .login = "bob",
                                 .user_url = "https://github.com/bob"};

const golden::Row kSecondRow = {.issue_url = "https://github.com/o/r/pull/7",
                                .number = "7",
                                .state = "closed",
                                .user_url = "https://github.com/bob",
                                .login = "bob",
                                .title = "Add a test"};

// The total is set apart from the number of items, as the heading must show TotalCount and not the
// length of the list. An empty `items` gives a list that is present but has no elements.
github::IssuesSearchResult makeResult(std::int64_t total, const std::vector<IssueFields>& items) {
  github::IssuesSearchResult result;
  result.TotalCount = total;
  // Items starts out absent and must hold a list before the loop can append to it.
  result.Items.emplace();
  for (const IssueFields& fields : items) result.Items->push_back(makeIssue(fields));
  return result;
}

class IssueListTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test renders with a template
  // that was not prepared.
  void SetUp() override { ASSERT_TRUE(prepareIssueList().has_value()); }

  // Renders `result` into a fresh stream and expects success.
  base::MemoryOutput render(const github::IssuesSearchResult& result) {
    base::MemoryOutput out;
    const base::Result<void> rendered = renderIssueList(out, result);
    // The message after << is evaluated only when the check fails, which matters because error()
    // may be called only on a failed result. The check is not fatal, so the caller still gets
    // whatever was written.
    EXPECT_TRUE(rendered.has_value()) << rendered.error().message;
    return out;
  }
};

// The head and the tail alone, whether Items is absent or empty.
TEST_F(IssueListTest, NoItems) {
  github::IssuesSearchResult absent;
  github::IssuesSearchResult empty;
  empty.Items.emplace();
  for (const auto* result : {&absent, &empty}) {
    SCOPED_TRACE(result == &absent ? "absent" : "empty");
    const base::MemoryOutput out = render(*result);
    EXPECT_EQ(out.text(), golden::report("0", {}));
    // Equal text does not prove equal writes: two pieces merged into one would pass the check
    // above and fail here.
    EXPECT_EQ(out.writes(), golden::reportWrites("0", {}));
  }
}

// Each run of literal text is one write, and so is each value.
TEST_F(IssueListTest, WriteBoundaries) {
  const base::MemoryOutput out = render(makeResult(1, {kPlain}));
  EXPECT_EQ(out.writes(), golden::reportWrites("1", {kPlainRow}));
}

TEST_F(IssueListTest, SeveralItemsUnderALargerTotal) {
  // The total of 1234 must come out as it is although three rows follow. Repeating kPlain after
  // kSecond would show values left over from the row before.
  const base::MemoryOutput out = render(makeResult(1234, {kPlain, kSecond, kPlain}));
  EXPECT_EQ(out.text(), golden::report("1234", {kPlainRow, kSecondRow, kPlainRow}));
}

// The same text in every text field: the link targets show escapeURLAttr (percent-encoding, then
// character references), the link texts and the state escapeHTMLText.
constexpr std::string_view kHostile = "<i x='1'>&+";
// Percent-encoding changes the angle brackets, the space and the quotes (< to %3c, ' to %27) and
// leaves =, & and + as they are. The second step then writes & and + as character references.
constexpr std::string_view kHostileAsLink = "%3ci%20x=%271%27%3e&amp;&#43;";
// Nothing is percent-encoded here: the space and = stay, while the brackets, quotes, & and + each
// become a character reference.
constexpr std::string_view kHostileAsText = "&lt;i x=&#39;1&#39;&gt;&amp;&#43;";

// One input with its expected output: total and issue go into makeResult, total_text and row into
// the golden helpers.
struct RowCase {
  std::string_view name;
  std::int64_t total;
  IssueFields issue;
  std::string_view total_text;  // as the heading shows it
  golden::Row row;              // each value as the row shows it
};

// Reports over one issue, each checked as heading, row and tail.
const RowCase kRowCases[] = {
    {.name = "plain letters and digits",
     .total = 1,
     .issue = kPlain,
     .total_text = "1",
     .row = kPlainRow},
    {.name = "negative total and number",
     .total = -3,
     .issue = {.number = -9,
               .url = "https://x/",
               .title = "t",
               .state = "open",
               .login = "u",
               .user_url = "https://u/"},
     .total_text = "-3",
     .row = {.issue_url = "https://x/",
             .number = "-9",
             .state = "open",
             .user_url = "https://u/",
             .login = "u",
             .title = "t"}},
    {.name = "empty texts leave empty cells and targets",
     .total = 1,
     .issue = {.number = 0},
     .total_text = "1",
     .row = {.number = "0"}},
    {.name = "each place through its own escaper",
     .total = 5,
     .issue = {.number = 5,
               .url = kHostile,
               .title = kHostile,
               .state = kHostile,
               .login = kHostile,
               .user_url = kHostile},
     .total_text = "5",
     .row = {.issue_url = std::string(kHostileAsLink),
             .number = "5",
             .state = std::string(kHostileAsText),
             .user_url = std::string(kHostileAsLink),
             .login = std::string(kHostileAsText),
             .title = std::string(kHostileAsText)}},
    {.name = "line feed kept, NUL replaced",
     .total = 1,
     .issue = {.number = 1,
               .url = "https://x/",
               .title = "one\ntwo\0"sv,
               .state = "open",
               .login = "u",
               .user_url = "https://u/"},
     .total_text = "1",
     .row = {.issue_url = "https://x/",
             .number = "1",
             .state = "open",
             .user_url = "https://u/",
             .login = "u",
             .title = "one\ntwo\xEF\xBF\xBD"}},
    {.name = "unsafe issue link blocked in both its targets",
     .total = 1,
     .issue = {.number = 5,
               .url = "javascript:alert(document.cookie)",
               .title = "t",
               .state = "open",
               .login = "eve",
               .user_url = "https://github.com/eve"},
     .total_text = "1",
     .row = {.issue_url = "#blockedlink",
             .number = "5",
             .state = "open",
             .user_url = "https://github.com/eve",
             .login = "eve",
             .title = "t"}},
    {.name = "unsafe author link blocked alone",
     .total = 1,
     .issue = {.number = 1,
               .url = "https://github.com/o/r/issues/1",
               .title = "t",
               .state = "open",
               .login = "mallory",
               .user_url = "data:text/html,<script>alert(1)</script>"},
     .total_text = "1",
     .row = {.issue_url = "https://github.com/o/r/issues/1",
             .number = "1",
             .state = "open",
             .user_url = "#blockedlink",
             .login = "mallory",
             .title = "t"}},
};

// Cuts each report into heading, row and tail by the known lengths of the first and last, so that
// a mismatch points at the part that is wrong.
TEST_F(IssueListTest, OneRow) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    const base::MemoryOutput out = render(makeResult(c.total, {c.issue}));
    const std::string text = out.text();
    const std::string head = golden::joined(golden::headWrites(std::string(c.total_text)));
    const std::string row = golden::joined(golden::rowWrites(c.row));
    const std::string_view tail = golden::kTail;
    EXPECT_GE(text.size(), head.size() + tail.size());
    // The slices below need a text at least this long: on a shorter one the unsigned subtraction
    // would wrap round, or substr would throw. The failure is already recorded, so the loop goes
    // on with the next case.
    if (text.size() < head.size() + tail.size()) continue;
    EXPECT_EQ(text.substr(0, head.size()), head);
    // What lies between heading and tail: with 100 bytes of text, a heading of 30 and a tail of
    // 20, this takes 50 bytes from offset 30.
    EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - tail.size()), row);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(out.writes(), golden::reportWrites(std::string(c.total_text), {c.row}));
    // MemoryOutput keeps even an empty write as a piece, so a value written although it is empty
    // would be found here, as in the case with empty texts.
    for (const std::string& piece : out.writes()) EXPECT_FALSE(piece.empty());  // empty: no write
  }
}

// The row of an absent element stops just inside its first link target; the table stays open.
TEST_F(IssueListTest, AbsentItem) {
  struct Case {
    std::string_view name;
    // Index into Items, counted from 0.
    std::size_t absent_at;
    std::string want;
  };
  const std::string head = golden::joined(golden::headWrites("3"));
  const std::string plain_row = golden::joined(golden::rowWrites(kPlainRow));
  const std::string cut_row(golden::kRowStart);
  // Rows before the absent element are complete and nothing of those after it appears: index 1
  // leaves one full row before the cut one, index 0 none.
  const Case cases[] = {
      {"second of three", 1, head + plain_row + cut_row},
      {"first of three", 0, head + cut_row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    github::IssuesSearchResult result = makeResult(3, {kPlain, kPlain, kPlain});
    (*result.Items)[c.absent_at].reset();
    base::MemoryOutput out;
    const base::Result<void> rendered = renderIssueList(out, result);
    EXPECT_FALSE(rendered.has_value());
    // error() needs a failed result, so it is read only under this test; the check above has
    // already reported an unexpected success.
    if (!rendered) {
      EXPECT_EQ(rendered.error().message, golden::absentItemMessage());
    }
    EXPECT_EQ(out.text(), c.want);
    EXPECT_EQ(out.attempts(), out.writes().size());  // nothing was tried after the failure
  }
}

// A failed write ends the rendering at once with that write's error, whichever write it is.
TEST_F(IssueListTest, WriteFailureAtEachWrite) {
  const github::IssuesSearchResult result = makeResult(2, {kPlain, kSecond});
  // A run without failures supplies the reference: its length sets how many positions are tried,
  // and its beginnings are the expected output.
  const std::vector<std::string> all = render(result).writes();
  // Fatal, since the comparisons in the loop mean nothing if the reference itself is wrong.
  ASSERT_EQ(all, golden::reportWrites("2", {kPlainRow, kSecondRow}));
  const base::Error failure{"write /dev/stdout: broken pipe"};
  // Counts from 1, as failAt does, up to and including the last write of the report.
  for (std::size_t k = 1; k <= all.size(); ++k) {
    SCOPED_TRACE(k);
    // A new stream for each k, because the count of attempts carries on for as long as the stream
    // lives.
    base::MemoryOutput out;
    out.failAt(k, failure);
    const base::Result<void> rendered = renderIssueList(out, result);
    EXPECT_FALSE(rendered.has_value());
    if (!rendered) {
      EXPECT_EQ(rendered.error(), failure);
    }
    // That is k - 1 successful writes and the failed one. Later writes would fail too but still be
    // counted, so a renderer that carried on would give a larger number.
    EXPECT_EQ(out.attempts(), k);
    // For k = 1 nothing is kept; for k = 3 the first two pieces are.
    EXPECT_EQ(out.writes(), std::vector<std::string>(
                                all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k - 1)));
  }
}

// Preparing again leaves the template as it was.
TEST_F(IssueListTest, PreparingTwice) {
  // SetUp has already prepared the template once, so this is the second call.
  ASSERT_TRUE(prepareIssueList().has_value());
  EXPECT_EQ(render(makeResult(1, {kPlain})).text(), golden::report("1", {kPlainRow}));
}

}  // namespace
}  // namespace app
