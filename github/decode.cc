#include "github/decode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/case_rule.h"
#include "github/datetime.h"
#include "json/cursor.h"
#include "json/number.h"
#include "json/reader.h"
#include "json/unescape.h"

namespace github {
namespace {

// ---- Fields: which member fills which field.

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

constexpr std::size_t kNameRoom = 16;  // longer than any name

struct FieldName {
  constexpr FieldName(std::string_view name, Field filled) : json_name(name), field(filled) {
    for (std::size_t i = 0; i < name.size(); ++i) lower.at(i) = base::lowerAscii(name[i]);
  }

  std::string_view json_name;
  Field field;
  std::array<char, kNameRoom> lower{};  // the name with its letters in lower case
};

// The fields of one record in declaration order, and for each length of name the fields whose
// names have it (bit i for names[i]).
template <std::size_t N>
struct FieldSet {
  static constexpr std::size_t kLengths = kNameRoom;
  static_assert(N <= 8);

  constexpr explicit FieldSet(const FieldName (&fields)[N]) : names(fields) {
    for (std::size_t i = 0; i < N; ++i) {
      by_length.at(names[i].json_name.size()) |= static_cast<std::uint8_t>(1U << i);
    }
  }

  std::span<const FieldName, N> names;
  std::array<std::uint8_t, kLengths> by_length{};
};

// Each record's fields in declaration order, under the JSON name each answers to.
constexpr FieldName kResultNames[] = {{"total_count", Field::kTotalCount},
                                      {"Items", Field::kItems}};
constexpr FieldName kIssueNames[] = {{"Number", Field::kNumber}, {"html_url", Field::kIssueHTMLURL},
                                     {"Title", Field::kTitle},   {"State", Field::kState},
                                     {"User", Field::kUser},     {"created_at", Field::kCreatedAt},
                                     {"Body", Field::kBody}};
constexpr FieldName kUserNames[] = {{"Login", Field::kLogin}, {"html_url", Field::kUserHTMLURL}};

// Whether no two names of `fields` are equal under the case rule (for ASCII names: the same
// letters in any case), so that a key of ASCII bytes can match one name at the most.
template <std::size_t N>
consteval bool distinctUnderCase(const FieldName (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (fields[i].json_name.size() == fields[j].json_name.size() &&
          fields[i].lower == fields[j].lower) {
        return false;
      }
    }
  }
  return true;
}
static_assert(distinctUnderCase(kResultNames) && distinctUnderCase(kIssueNames) &&
              distinctUnderCase(kUserNames));

constexpr FieldSet kResultFields{kResultNames};
constexpr FieldSet kIssueFields{kIssueNames};
constexpr FieldSet kUserFields{kUserNames};

// Returns the bytes at p as one word, for testing their top bits together.
template <typename Word>
Word wordAt(const char* p) {
  Word word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Returns whether every byte of `text` is ASCII, a word at a time: the last word of a text longer
// than one overlaps the one before it, as the two halves of a shorter one overlap.
bool isAsciiText(std::string_view text) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::uint64_t bits = 0;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) bits |= wordAt<std::uint64_t>(p + at);
    bits |= wordAt<std::uint64_t>(p + n - 8);
  } else if (n >= 4) {
    bits = wordAt<std::uint32_t>(p) | wordAt<std::uint32_t>(p + n - 4);
  } else {
    for (std::size_t at = 0; at < n; ++at) bits |= static_cast<unsigned char>(p[at]);
  }
  return (bits & kTopBits) == 0;
}

// Returns whether `key`, of ASCII bytes, equals under the case rule a name of its length whose
// letters in lower case are `lower`: whether it is `lower` once its own letters are lower case.
bool equalsInLowerCase(std::string_view key, const std::array<char, kNameRoom>& lower) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (base::lowerAscii(key[i]) != lower[i]) return false;
  }
  return true;
}

// The same as fieldNamed for a key of ASCII bytes, which can only match a name of its own
// length: under the case rule each letter of a name matches one ASCII byte. Such a key matches
// one name at the most (distinctUnderCase), which is then also any name it equals exactly.
template <std::size_t N>
Field asciiFieldNamed(std::string_view key, const FieldSet<N>& fields) {
  if (key.size() >= fields.by_length.size()) return Field::kNone;
  for (unsigned c = fields.by_length[key.size()]; c != 0; c &= c - 1) {
    const FieldName& f = fields.names[static_cast<std::size_t>(__builtin_ctz(c))];
    if (equalsInLowerCase(key, f.lower)) return f.field;
  }
  return Field::kNone;
}

// Returns the field of `fields` that a member named `key` fills: the one whose JSON name is `key`
// exactly, else the first equal to it under the case rule; kNone when there is none.
template <std::size_t N>
Field fieldNamed(std::string_view key, const FieldSet<N>& fields) {
  if (isAsciiText(key)) return asciiFieldNamed(key, fields);
  for (const FieldName& f : fields.names) {
    if (f.json_name == key) return f.field;
  }
  // A letter of a name matches one to three bytes of the key, and the key's first byte is the
  // name's first letter in either case or the lead byte of a long s or a Kelvin sign.
  const char first = base::lowerAscii(key.front());
  const bool odd_first = base::leadsOtherFold(key.front());
  for (const FieldName& f : fields.names) {
    const bool may_match = key.size() >= f.json_name.size() &&
                           key.size() <= 3 * f.json_name.size() &&
                           (first == f.lower[0] || odd_first);
    if (may_match && base::equalFold(key, f.json_name)) return f.field;
  }
  return Field::kNone;
}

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
  bool nextField(const FieldSet<N>& fields, Field& field) {
    std::string_view key;
    bool escaped = false;
    if (!in().nextMember(key, escaped)) return false;
    if (escaped) {
      json::unescapeInto(key, key_scratch_);
      key = key_scratch_;
    }
    field = fieldNamed(key, fields);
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
    while (!stop_ && nextField(kIssueFields, field)) {
      switch (field) {
      case Field::kNumber: storeInteger(issue.Number, field); break;
      case Field::kIssueHTMLURL: storeText(issue.HTMLURL, field); break;
      case Field::kTitle: storeText(issue.Title, field); break;
      case Field::kState: storeText(issue.State, field); break;
      case Field::kUser: storeUser(issue.User); break;
      case Field::kCreatedAt: decodeDateTime(issue.CreatedAt); break;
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
    const json::Kind kind = in().peek();
    if (kind == json::Kind::kString) return in().text(text, text_scratch_);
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
