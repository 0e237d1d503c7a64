#include "app/issue_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/escape/escape.h"

namespace app {
namespace {

// The fields of the records that the report inserts.
enum class Field : std::uint8_t {
  kTotalCount,   // IssuesSearchResult::TotalCount
  kHTMLURL,      // Issue::HTMLURL
  kNumber,       // Issue::Number
  kState,        // Issue::State
  kUserHTMLURL,  // Issue::User.HTMLURL
  kUserLogin,    // Issue::User.Login
  kTitle,        // Issue::Title
};

// Where a value stands in the HTML, which decides its escaping.
enum class Place : std::uint8_t {
  kTextContent,  // between tags
  kLinkTarget,   // the whole of a single-quoted href value
};

// A piece of the template as laid out below: literal text, or a field at its place.
struct Piece {
  std::string_view literal;
  std::optional<Field> field;
  Place place = Place::kTextContent;
};

constexpr Piece lit(std::string_view literal) { return {literal, std::nullopt}; }
constexpr Piece text(Field field) { return {{}, field, Place::kTextContent}; }
constexpr Piece link(Field field) { return {{}, field, Place::kLinkTarget}; }

// The template, one line of the report per line of source.
// clang-format off
using enum Field;

constexpr Piece kHead[] = {
    lit("<h1>"), text(kTotalCount), lit(" issues</h1>\n"),
    lit("<table>\n"),
    lit("<tr style='text-align: left'>\n"),
    lit("\t<th>#</th>\n"),
    lit("\t<th>State</th>\n"),
    lit("\t<th>User</th>\n"),
    lit("\t<th>Title</th>\n"),
    lit("</tr>\n"),
};

// Written once for every element of Items.
constexpr Piece kRow[] = {
    lit("\n"),
    lit("<tr>\n"),
    lit("\t<td><a href='"), link(kHTMLURL), lit("'>"), text(kNumber), lit("</a></td>\n"),
    lit("\t<td>"), text(kState), lit("</td>\n"),
    lit("\t<td><a href='"), link(kUserHTMLURL), lit("'>"), text(kUserLogin), lit("</a>\n"),
    lit("</td>\n"),
    lit("\t<td><a href='"), link(kHTMLURL), lit("'>"), text(kTitle), lit("</a></td>\n"),
    lit("</tr>\n"),
};

constexpr Piece kTail[] = {
    lit("\n"),
    lit("</table>\n"),
};
// clang-format on

// ---- The absent-item failure: where its value is read in the template's source text.

constexpr std::string_view kTemplateName = "issuelis";

// Returns how the template's source text refers to the value of `field`.
constexpr std::string_view referenceOf(Field field) {
  switch (field) {
  case kTotalCount: return ".TotalCount";
  case kHTMLURL: return ".HTMLURL";
  case kNumber: return ".Number";
  case kState: return ".State";
  case kUserHTMLURL: return ".User.HTMLURL";
  case kUserLogin: return ".User.Login";
  case kTitle: return ".Title";
  }
  return "";
}

// A place in the template's source text: lines counted from 1, columns in bytes from 0.
struct SourcePosition {
  std::size_t line = 1;
  std::size_t column = 0;

  constexpr void advance(std::string_view text) {
    for (const char c : text) {
      if (c == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
  }
};

// The source text writes the literal text as it is, each value as an action "{{" reference "}}",
// and the row section between the actions "{{range .Items}}" and "{{end}}".
constexpr std::string_view kActionOpen = "{{";
constexpr std::string_view kActionClose = "}}";
constexpr std::string_view kRowsBegin = "{{range .Items}}";

constexpr void advance(SourcePosition& at, const Piece& piece) {
  if (!piece.field) return at.advance(piece.literal);
  at.advance(kActionOpen);
  at.advance(referenceOf(*piece.field));
  at.advance(kActionClose);
}

// Returns the row's first value, the one read first from an element of Items.
constexpr Field firstRowField() {
  for (const Piece& piece : kRow) {
    if (piece.field) return *piece.field;
  }
  return kTotalCount;
}

// Returns where the reference of the row's first value stands in the source text.
constexpr SourcePosition absentItemPosition() {
  SourcePosition at;
  for (const Piece& piece : kHead) advance(at, piece);
  at.advance(kRowsBegin);
  for (const Piece& piece : kRow) {
    if (piece.field) break;
    advance(at, piece);
  }
  at.advance(kActionOpen);
  return at;
}

// Returns the failure of a row whose element of Items is absent, naming the place of the value
// that cannot be read.
std::string absentItemMessage() {
  const SourcePosition at = absentItemPosition();
  const std::string_view reference = referenceOf(firstRowField());
  std::string message = "template: ";
  message.append(kTemplateName).append(":").append(std::to_string(at.line));
  message.append(":").append(std::to_string(at.column)).append(": executing \"");
  message.append(kTemplateName).append("\" at <").append(reference).append(">: ");
  message.append("the element of Items is an empty std::unique_ptr<github::Issue>, so its field ");
  message.append(reference.substr(1)).append(" cannot be read");
  return message;
}

using Escaper = escape::Text (*)(escape::Value);

// One write of a rendering: a run of literal text, or a field through its escaper.
struct Step {
  std::string run;
  Field field = Field::kTotalCount;
  Escaper escaper = nullptr;  // null for a run
};

// The template "issuelis" as prepared: the steps of the head, of each row and of the tail.
struct PreparedTemplate {
  std::vector<Step> head;
  std::vector<Step> row;
  std::vector<Step> tail;
  std::string absent_item_message;
  bool prepared = false;
};

PreparedTemplate issueList;

Escaper escaperFor(Place place) {
  return place == Place::kLinkTarget ? escape::escapeURLAttr : escape::escapeHTMLText;
}

// Joins neighbouring literal pieces into one run, so that each run is one write.
std::vector<Step> compile(std::span<const Piece> pieces) {
  std::vector<Step> steps;
  for (const Piece& piece : pieces) {
    if (piece.field) {
      steps.push_back({{}, *piece.field, escaperFor(piece.place)});
    } else if (steps.empty() || steps.back().escaper != nullptr) {
      steps.push_back({std::string(piece.literal)});
    } else {
      steps.back().run += piece.literal;
    }
  }
  return steps;
}

// Returns the value of `field`, or nothing when it belongs to an issue and `issue` is absent.
std::optional<escape::Value> valueOf(Field field, const github::IssuesSearchResult& result,
                                     const github::Issue* issue) {
  if (field == Field::kTotalCount) return result.TotalCount;
  if (issue == nullptr) return std::nullopt;
  switch (field) {
  case Field::kTotalCount: return result.TotalCount;
  case Field::kHTMLURL: return issue->HTMLURL;
  case Field::kNumber: return issue->Number;
  case Field::kState: return issue->State;
  case Field::kUserHTMLURL: return issue->User.HTMLURL;
  case Field::kUserLogin: return issue->User.Login;
  case Field::kTitle: return issue->Title;
  }
  return std::nullopt;
}

// Writes `steps` in order; `issue` is the row's element of Items, null in the head and tail.
base::Result<void> renderSteps(base::OutputStream& out, std::span<const Step> steps,
                               const github::IssuesSearchResult& result,
                               const github::Issue* issue) {
  for (const Step& step : steps) {
    if (step.escaper == nullptr) {
      base::Result<void> written = out.write(step.run);
      if (!written) return written;
      continue;
    }
    const std::optional<escape::Value> value = valueOf(step.field, result, issue);
    if (!value) return base::Error{issueList.absent_item_message};
    const escape::Text escaped = step.escaper(*value);
    if (escaped.view().empty()) continue;
    base::Result<void> written = out.write(escaped.view());
    if (!written) return written;
  }
  return {};
}

}  // namespace

base::Result<void> prepareIssueList() {
  issueList.head = compile(kHead);
  issueList.row = compile(kRow);
  issueList.tail = compile(kTail);
  issueList.absent_item_message = absentItemMessage();
  issueList.prepared = true;
  return {};
}

base::Result<void> renderIssueList(base::OutputStream& out,
                                   const github::IssuesSearchResult& result) {
  if (!issueList.prepared) {
    base::Result<void> prepared = prepareIssueList();
    if (!prepared) return prepared;
  }
  base::Result<void> written = renderSteps(out, issueList.head, result, nullptr);
  if (!written) return written;
  if (result.Items) {
    for (const std::unique_ptr<github::Issue>& issue : *result.Items) {
      written = renderSteps(out, issueList.row, result, issue.get());
      if (!written) return written;
    }
  }
  return renderSteps(out, issueList.tail, result, nullptr);
}

}  // namespace app
