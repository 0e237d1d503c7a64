#include "github/decode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "github/datetime.h"
#include "github/field_names.h"
#include "json/cursor.h"
#include "json/number.h"
#include "json/reader.h"
#include "json/unescape.h"

namespace github {
namespace {

// ---- Fields: which member fills which field.

enum class Field : std::uint8_t {
  kNone,  // a member no field takes
  kTotalCount,
  kItems,
  kItemElement,  // not a field: an element of Items
  kNumber,
  kIssueHTMLURL,
  kTitle,
  kState,
  kUser,
  kCreatedAt,
  kBody,
  kLogin,
  kUserHTMLURL,
};

using FieldName = github::FieldName<Field>;

// Each record's fields in declaration order, under the JSON name each answers to.
constexpr FieldName kResultNames[] = {{"total_count", Field::kTotalCount},
                                      {"Items", Field::kItems}};
constexpr FieldName kIssueNames[] = {{"Number", Field::kNumber}, {"html_url", Field::kIssueHTMLURL},
                                     {"Title", Field::kTitle},   {"State", Field::kState},
                                     {"User", Field::kUser},     {"created_at", Field::kCreatedAt},
                                     {"Body", Field::kBody}};
constexpr FieldName kUserNames[] = {{"Login", Field::kLogin}, {"html_url", Field::kUserHTMLURL}};

static_assert(distinctUnderCase(kResultNames) && distinctUnderCase(kIssueNames) &&
              distinctUnderCase(kUserNames));

constexpr FieldSet kResultFields{kResultNames};
constexpr FieldSet kIssueFields{kIssueNames};
constexpr FieldSet kUserFields{kUserNames};

// ---- Mismatches: how a type mismatch names its target.

// Where a type mismatch lands: the record holding the field, the path of JSON names from the
// top record down, and the field's type as our code writes it.
struct Target {
  std::string_view record;
  std::string_view path;
  std::string_view type;
};

constexpr std::string_view kText = "std::string";
constexpr std::string_view kInteger = "std::int64_t";

Target targetOf(Field field) {
  switch (field) {
  case Field::kTotalCount: return {"IssuesSearchResult", "total_count", kInteger};
  case Field::kItems: return {"IssuesSearchResult", "Items", "github::IssueList"};
  case Field::kItemElement: return {"IssuesSearchResult", "Items", "github::Issue"};
  case Field::kNumber: return {"Issue", "Items.Number", kInteger};
  case Field::kIssueHTMLURL: return {"Issue", "Items.html_url", kText};
  case Field::kTitle: return {"Issue", "Items.Title", kText};
  case Field::kState: return {"Issue", "Items.State", kText};
  case Field::kUser: return {"Issue", "Items.User", "github::User"};
  case Field::kCreatedAt: return {"Issue", "Items.created_at", "github::DateTime"};
  case Field::kBody: return {"Issue", "Items.Body", kText};
  case Field::kLogin: return {"User", "Items.User.Login", kText};
  case Field::kUserHTMLURL: return {"User", "Items.User.html_url", kText};
  case Field::kNone: break;
  }
  return {"", "", "github::IssuesSearchResult"};  // the answer as a whole
}

// The texts of a type mismatch, in the order they are joined.
constexpr std::string_view kMismatchStart = "json: cannot unmarshal ";
constexpr std::string_view kIntoField = " into record field ";
constexpr std::string_view kIntoValue = " into top-level value";
constexpr std::string_view kOfType = " of type ";
constexpr std::string_view kNotAString = "github::decodeDateTime: input is not a JSON string";

std::string mismatchMessage(std::string_view kind, std::string_view number_text, Field field) {
  const Target target = targetOf(field);
  std::string message{kMismatchStart};
  message += kind;
  if (!number_text.empty()) {
    message += ' ';
    message += number_text;
  }
  if (target.record.empty()) {
    message += kIntoValue;
  } else {
    message += kIntoField;
    message += target.record;
    message += '.';
    message += target.path;
  }
  message += kOfType;
  message += target.type;
  return message;
}

// ---- Storing: behind the scanner, token by token, as the value arrives.

class Decoder {
 public:
  explicit Decoder(base::ByteStream& body) : reader_(body) {}

  // A value that cannot be read to its end leaves nothing stored (what was stored on the way is
  // cleared), and its failure comes first, before a date-time failure or a type mismatch.
  base::Result<void> run(IssuesSearchResult& result) {
    switch (in().peek()) {
    case json::Kind::kObject: storeResult(result); break;
    case json::Kind::kNull: in().skip(); break;
    default: mismatch(json::kindWord(in().peek()), Field::kNone); break;
    }
    if (base::Result<void> read = reader_.finish(); !read) {
      result = IssuesSearchResult{};
      return read.error();
    }
    if (stop_) return *std::move(stop_);
    if (mismatch_) return *std::move(mismatch_);
    return {};
  }

 private:
  json::Cursor& in() { return reader_.cursor(); }

  // Returns the field that the next member's key names in `fields`, after consuming the key;
  // false at the end of the object.
  template <std::size_t N>
  bool nextField(const FieldSet<Field, N>& fields, Field& field) {
    std::string_view key;
    bool escaped = false;
    if (!in().nextMember(key, escaped)) return false;
    if (escaped) {
      json::unescapeInto(key, key_scratch_);
      field = fieldNamed(key_scratch_, fields);
    } else {
      field = fieldNamed(key, in().heldFrom(key.data()), fields);
    }
    return true;
  }

  void storeResult(IssuesSearchResult& result) {
    in().enter();
    Field field = Field::kNone;
    while (!stop_ && nextField(kResultFields, field)) {
      switch (field) {
      case Field::kTotalCount: storeInteger(result.TotalCount, field); break;
      case Field::kItems: storeItems(result.Items); break;
      default: in().skip(); break;
      }
    }
  }

  void storeItems(IssueList& items) {
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) {
      in().skip();
      items.reset();
      return;
    }
    if (kind != json::Kind::kArray) return mismatch(json::kindWord(kind), Field::kItems);
    if (!items) items.emplace();
    std::vector<std::unique_ptr<Issue>>& list = *items;
    std::size_t count = 0;
    in().enter();
    while (!stop_ && in().nextElement()) {
      if (count == list.size()) list.emplace_back();
      storeItem(list[count++]);
    }
    if (!stop_) list.resize(count);
  }

  void storeItem(std::unique_ptr<Issue>& slot) {
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) {
      in().skip();
      slot.reset();
      return;
    }
    if (!slot) slot = std::make_unique<Issue>();
    if (kind == json::Kind::kObject) return storeIssue(*slot);
    mismatch(json::kindWord(kind), Field::kItemElement);
  }

  void storeIssue(Issue& issue) {
    in().enter();
    Field field = Field::kNone;
    // Only the creation time stops decoding, so only after it is that looked at.
    while (nextField(kIssueFields, field)) {
      switch (field) {
      case Field::kNumber: storeInteger(issue.Number, field); break;
      case Field::kIssueHTMLURL: storeText(issue.HTMLURL, field); break;
      case Field::kTitle: storeText(issue.Title, field); break;
      case Field::kState: storeText(issue.State, field); break;
      case Field::kUser: storeUser(issue.User); break;
      case Field::kCreatedAt:
        decodeDateTime(issue.CreatedAt);
        if (stop_) return;
        break;
      case Field::kBody: storeText(issue.Body, field); break;
      default: in().skip(); break;
      }
    }
  }

  void storeUser(User& user) {
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) return in().skip();
    if (kind != json::Kind::kObject) return mismatch(json::kindWord(kind), Field::kUser);
    in().enter();
    Field field = Field::kNone;
    while (nextField(kUserFields, field)) {
      switch (field) {
      case Field::kLogin: storeText(user.Login, field); break;
      case Field::kUserHTMLURL: storeText(user.HTMLURL, field); break;
      default: in().skip(); break;
      }
    }
  }

  void storeText(std::string& text, Field field) {
    if (in().atString()) return in().text(text, text_scratch_);
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) return in().skip();
    mismatch(json::kindWord(kind), field);
  }

  void storeInteger(std::int64_t& integer, Field field) {
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) return in().skip();
    if (kind != json::Kind::kNumber) return mismatch(json::kindWord(kind), field);
    const std::string_view text = in().number();
    if (const std::optional<std::int64_t> value = json::readInt64(text)) {
      integer = *value;
    } else if (!mismatch_) {
      mismatch_ = base::Error{mismatchMessage("number", text, field)};
    }
  }

  // The creation time is read from the raw text of its value, escapes and all; a failure here
  // ends decoding at once.
  void decodeDateTime(DateTime& time) {
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kNull) return in().skip();
    if (kind != json::Kind::kString) {
      stop_ = base::Error{std::string(kNotAString)};
      return;
    }
    base::Result<DateTime> parsed = parseDateTime(in().string());
    if (!parsed) {
      stop_ = parsed.error();
      return;
    }
    time = *parsed;
  }

  // Remembers the first mismatch and skips the value that caused it.
  void mismatch(std::string_view kind, Field field) {
    if (!mismatch_) mismatch_ = base::Error{mismatchMessage(kind, {}, field)};
    in().skip();
  }

  json::Reader reader_;
  std::string key_scratch_;
  std::string text_scratch_;  // a text on its way to its field
  std::optional<base::Error> mismatch_;
  std::optional<base::Error> stop_;
};

}  // namespace

base::Result<void> decodeSearchResult(base::ByteStream& body, IssuesSearchResult& result) {
  return Decoder(body).run(result);
}

}  // namespace github
