#include "github/decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "github/datetime.h"
#include "github/read_buffer.h"
#include "json/cursor.h"
#include "json/scanner.h"
#include "json/unescape.h"

namespace github {
namespace {

// ---- Reading: the value validated as it arrives, in a buffer that drops what has been stored.

class AnswerReader final : public json::Source {
 public:
  explicit AnswerReader(base::ByteStream& body) : body_(body) {}

  bool more(const char* keep) override {
    if (status_ != json::Scanner::Status::kNeedMore) return false;
    buffer_.drop(keep);
    const std::span<char> room = buffer_.room();
    if (room.empty()) return fail(base::Error{"out of memory reading the answer"});
    base::Result<std::size_t> got = body_.read(room);
    if (!got) return fail(got.error());
    if (*got == 0) {
      status_ = scanner_.finish();
    } else {
      buffer_.commit(*got);
      status_ = scanner_.scan(buffer_.bytes(), buffer_.origin());
    }
    if (status_ == json::Scanner::Status::kFailed) return fail(scanner_.error());
    return true;
  }
  std::string_view held() const override { return buffer_.bytes(); }
  std::size_t origin() const override { return buffer_.origin(); }
  std::size_t settled() const override { return scanner_.settled(); }
  const json::Containers& containers() const override { return scanner_.containers(); }

  // Reads the rest of the value, keeping none of it; false when that fails.
  bool readToTheEnd() {
    while (more(buffer_.bytes().data() + buffer_.bytes().size())) {
    }
    return !failure_;
  }
  // Why the value could not be read, once more() has said so.
  const std::optional<base::Error>& failure() const { return failure_; }

 private:
  bool fail(base::Error error) {
    status_ = json::Scanner::Status::kFailed;
    failure_ = std::move(error);
    return false;
  }

  base::ByteStream& body_;
  ReadBuffer buffer_;
  json::Scanner scanner_;
  json::Scanner::Status status_ = json::Scanner::Status::kNeedMore;
  std::optional<base::Error> failure_;
};

// ---- Fields: which member fills what, and how a mismatch names its target.

enum class Field : std::uint8_t {
  kNone,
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

struct FieldName {
  std::string_view json_name;
  Field field;
};

// Each record's fields in declaration order, under the JSON name each answers to.
constexpr FieldName kResultFields[] = {{"total_count", Field::kTotalCount},
                                       {"Items", Field::kItems}};
constexpr FieldName kIssueFields[] = {
    {"Number", Field::kNumber}, {"html_url", Field::kIssueHTMLURL},
    {"Title", Field::kTitle},   {"State", Field::kState},
    {"User", Field::kUser},     {"created_at", Field::kCreatedAt},
    {"Body", Field::kBody}};
constexpr FieldName kUserFields[] = {{"Login", Field::kLogin}, {"html_url", Field::kUserHTMLURL}};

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

// The letters that match an ASCII letter of a name besides its two cases: U+017F LATIN SMALL
// LETTER LONG S for s, U+212A KELVIN SIGN for k.
constexpr std::string_view kLongS = "\xC5\xBF";
constexpr std::string_view kKelvin = "\xE2\x84\xAA";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Returns whether `key` equals the ASCII `name` under the case rule.
bool equalFold(std::string_view key, std::string_view name) {
  std::size_t k = 0;
  for (const char c : name) {
    if (k == key.size()) return false;
    const char lower = lowerAscii(c);
    if (lowerAscii(key[k]) == lower && static_cast<unsigned char>(key[k]) < 0x80) {
      ++k;
    } else if (lower == 's' && key.substr(k, kLongS.size()) == kLongS) {
      k += kLongS.size();
    } else if (lower == 'k' && key.substr(k, kKelvin.size()) == kKelvin) {
      k += kKelvin.size();
    } else {
      return false;
    }
  }
  return k == key.size();
}

// Returns whether a key that begins with `key_byte` may equal a name that begins with `name_byte`
// under the case rule (the lead bytes of the long s and the Kelvin sign included).
bool mayBeginFold(char key_byte, char name_byte) {
  return lowerAscii(key_byte) == lowerAscii(name_byte) || key_byte == kLongS.front() ||
         key_byte == kKelvin.front();
}

template <std::size_t N>
Field lookup(std::string_view key, const FieldName (&fields)[N]) {
  for (const FieldName& f : fields) {
    if (f.json_name == key) return f.field;
  }
  for (const FieldName& f : fields) {
    // A letter of the name matches one to three bytes of the key; most keys differ at once.
    const bool may_match = key.size() >= f.json_name.size() &&
                           key.size() <= 3 * f.json_name.size() &&
                           mayBeginFold(key.front(), f.json_name.front());
    if (may_match && equalFold(key, f.json_name)) return f.field;
  }
  return Field::kNone;
}

// ---- Storing: behind the scanner, token by token, as the value arrives.

class Decoder {
 public:
  explicit Decoder(base::ByteStream& body) : reader_(body), in_(reader_) {}

  // A value that cannot be read to its end stores nothing: its failure comes first, before a
  // date-time failure or a type mismatch met on the way.
  base::Result<void> run(IssuesSearchResult& result) {
    switch (in_.peek()) {
    case json::Kind::kObject: storeResult(result); break;
    case json::Kind::kNull: in_.skip(); break;
    default: mismatch(json::kindWord(in_.peek()), Field::kNone); break;
    }
    if (in_.stopped() || (stop_ && !reader_.readToTheEnd())) {
      result = IssuesSearchResult{};
      // The cursor reads nothing past the value's end, so it stops only where reading failed.
      return reader_.failure().value_or(base::Error{"unexpected EOF"});
    }
    if (stop_) return *std::move(stop_);
    if (mismatch_) return *std::move(mismatch_);
    return {};
  }

 private:
  // Returns the field that the next member's key names in `fields`, after consuming the key;
  // false at the end of the object.
  template <std::size_t N>
  bool nextField(const FieldName (&fields)[N], Field& field) {
    std::string_view key;
    bool escaped = false;
    if (!in_.nextMember(key, escaped)) return false;
    if (escaped) {
      json::unescapeInto(key, key_scratch_);
      key = key_scratch_;
    }
    field = lookup(key, fields);
    return true;
  }

  void storeResult(IssuesSearchResult& result) {
    in_.enter();
    Field field = Field::kNone;
    while (!stop_ && nextField(kResultFields, field)) {
      switch (field) {
      case Field::kTotalCount: storeInteger(result.TotalCount, field); break;
      case Field::kItems: storeItems(result.Items); break;
      default: in_.skip(); break;
      }
    }
  }

  void storeItems(IssueList& items) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kNull) {
      in_.skip();
      items.reset();
      return;
    }
    if (kind != json::Kind::kArray) return mismatch(json::kindWord(kind), Field::kItems);
    if (!items) items.emplace();
    std::vector<std::unique_ptr<Issue>>& list = *items;
    std::size_t count = 0;
    in_.enter();
    while (!stop_ && in_.nextElement()) {
      if (count == list.size()) list.emplace_back();
      storeItem(list[count++]);
    }
    if (!stop_) list.resize(count);
  }

  void storeItem(std::unique_ptr<Issue>& slot) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kNull) {
      in_.skip();
      slot.reset();
      return;
    }
    if (!slot) slot = std::make_unique<Issue>();
    if (kind == json::Kind::kObject) return storeIssue(*slot);
    mismatch(json::kindWord(kind), Field::kItemElement);
  }

  void storeIssue(Issue& issue) {
    in_.enter();
    Field field = Field::kNone;
    while (!stop_ && nextField(kIssueFields, field)) {
      switch (field) {
      case Field::kNumber: storeInteger(issue.Number, field); break;
      case Field::kIssueHTMLURL: storeText(issue.HTMLURL, field); break;
      case Field::kTitle: storeText(issue.Title, field); break;
      case Field::kState: storeText(issue.State, field); break;
      case Field::kUser: storeUser(issue.User); break;
      case Field::kCreatedAt: decodeDateTime(issue.CreatedAt); break;
      case Field::kBody: storeText(issue.Body, field); break;
      default: in_.skip(); break;
      }
    }
  }

  void storeUser(User& user) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kNull) return in_.skip();
    if (kind != json::Kind::kObject) return mismatch(json::kindWord(kind), Field::kUser);
    in_.enter();
    Field field = Field::kNone;
    while (nextField(kUserFields, field)) {
      switch (field) {
      case Field::kLogin: storeText(user.Login, field); break;
      case Field::kUserHTMLURL: storeText(user.HTMLURL, field); break;
      default: in_.skip(); break;
      }
    }
  }

  void storeText(std::string& text, Field field) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kString) return in_.text(text, text_scratch_);
    if (kind == json::Kind::kNull) return in_.skip();
    mismatch(json::kindWord(kind), field);
  }

  void storeInteger(std::int64_t& integer, Field field) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kNull) return in_.skip();
    if (kind != json::Kind::kNumber) return mismatch(json::kindWord(kind), field);
    const std::string_view text = in_.number();
    if (const std::optional<std::int64_t> value = json::readInt64(text)) {
      integer = *value;
    } else if (!mismatch_) {
      mismatch_ = base::Error{mismatchMessage("number", text, field)};
    }
  }

  // The creation time is read from the raw text of its value, escapes and all; a failure here
  // ends decoding at once.
  void decodeDateTime(DateTime& time) {
    const json::Kind kind = in_.peek();
    if (kind == json::Kind::kNull) return in_.skip();
    if (kind != json::Kind::kString) {
      stop_ = base::Error{std::string(kNotAString)};
      return;
    }
    base::Result<DateTime> parsed = parseDateTime(in_.string());
    if (!parsed) {
      stop_ = parsed.error();
      return;
    }
    time = *parsed;
  }

  // Remembers the first mismatch and skips the value that caused it.
  void mismatch(std::string_view kind, Field field) {
    if (!mismatch_) mismatch_ = base::Error{mismatchMessage(kind, {}, field)};
    in_.skip();
  }

  AnswerReader reader_;
  json::Cursor in_;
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
