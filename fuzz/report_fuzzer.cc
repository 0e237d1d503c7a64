// Decodes arbitrary bytes as a search answer and writes the report over whatever the decoder
// stored, success or not, into memory; then once more with a write that fails, chosen from the
// input. Checks, beyond the absence of crashes:
// - a report over items that are all present succeeds: it is the head, one row per item with its
//   links, and the tail, laid out as app/issue_list_golden.h says with each value escaped for its
//   place; it ends in "</table>\n"; after a successful decoding it is valid UTF-8;
// - an absent item stops the report with the absent-item failure, after the rows before it and
//   the start of its own row up to the number cell's link target;
// - no write is empty;
// - a failing k-th write is the result, unchanged: the writes stop there, and the k-1 before it
//   are the report's first k-1.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/issue_list.h"
#include "app/issue_list_golden.h"
#include "base/error.h"
#include "base/memory_output.h"
#include "base/memory_stream.h"
#include "base/utf8.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "github/decode.h"
#include "github/github.h"

namespace {

constexpr std::string_view kWriteFailure = "report_fuzzer: injected write failure";

struct Expected {
  std::string output;
  bool absent_item = false;
  std::size_t rows = 0;  // complete rows
};

// The report that the golden layout gives for `result`, each value through its place's escaper.
Expected expectedReport(const github::IssuesSearchResult& result) {
  Expected expected{
      app::golden::joined(app::golden::headWrites(std::to_string(result.TotalCount)))};
  if (result.Items) {
    for (const std::unique_ptr<github::Issue>& issue : *result.Items) {
      if (!issue) {
        expected.output += app::golden::kRowStart;
        expected.absent_item = true;
        return expected;
      }
      expected.output += app::golden::joined(app::golden::rowWrites(app::golden::rowOf(*issue)));
      ++expected.rows;
    }
  }
  expected.output += app::golden::kTail;
  return expected;
}

void checkWhole(const base::Result<void>& status, const base::MemoryOutput& out,
                const Expected& expected, bool decoded) {
  const std::string written = out.text();
  for (const std::string& piece : out.writes()) fuzz::check(!piece.empty(), "no write is empty");
  fuzz::check(written == expected.output, "the report is laid out as the template says");
  const std::size_t links_per_row = fuzz::countOf(app::golden::kRow, "<a href='");
  fuzz::check(fuzz::countOf(written, "<a href='") ==
                  links_per_row * expected.rows + (expected.absent_item ? 1 : 0),
              "every row has its links");
  if (expected.absent_item) {
    fuzz::check(!status.has_value() && status.error().message == app::golden::absentItemMessage(),
                "an absent item stops the report with its failure");
    fuzz::check(written.ends_with(app::golden::kRowStart),
                "the report stops at the absent item's link target");
    return;
  }
  fuzz::check(status.has_value(), "a report over present items succeeds");
  fuzz::check(written.ends_with("</table>\n"), "the report ends with the table's end");
  if (decoded) fuzz::check(utf8::isValid(written), "the report of a decoded answer is valid UTF-8");
}

void checkFailingWrite(const github::IssuesSearchResult& result, const base::MemoryOutput& whole,
                       std::size_t k) {
  base::MemoryOutput out;
  out.failAt(k, base::Error{std::string(kWriteFailure)});
  const base::Result<void> status = app::renderIssueList(out, result);
  fuzz::check(!status.has_value() && status.error().message == kWriteFailure,
              "a failed write is the result, unchanged");
  fuzz::check(out.attempts() == k, "the writes stop at the failing write");
  const std::vector<std::string>& before = whole.writes();
  fuzz::check(
      out.writes() == std::vector<std::string>(before.begin(),
                                               before.begin() + static_cast<std::ptrdiff_t>(k - 1)),
      "the writes before the failing one are the report's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::textOf(data, size);
  github::IssuesSearchResult result;
  base::MemoryStream stream(input);
  const bool decoded = github::decodeSearchResult(stream, result).has_value();

  base::MemoryOutput whole;
  const base::Result<void> status = app::renderIssueList(whole, result);
  checkWhole(status, whole, expectedReport(result), decoded);

  // Every write is one piece; the absent item's failure comes after the last one.
  const std::size_t attempts = whole.attempts();
  fuzz::check(attempts == whole.writes().size(), "every write of the report succeeds in memory");
  if (attempts > 0) checkFailingWrite(result, whole, 1 + fuzz::hashOf(input) % attempts);
  return 0;
}
