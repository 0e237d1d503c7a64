// RapidJSON's SAX reader, through its public API: a handler that follows the nesting with a depth
// count and keeps the member it is in, storing the values of the wanted ones.
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/compare_decoders.h"

namespace bench {
namespace {

// The wanted members; each is wanted only at its own depth.
enum class Member {
  kNone,
  kTotalCount,
  kItems,
  kNumber,
  kHTMLURL,
  kTitle,
  kState,
  kUser,
  kCreatedAt,
  kBody,
  kLogin,
  // Kept apart from kHTMLURL because an issue and its user both have the key "html_url", and
  // stringField must know which string to fill.
  kUserHTMLURL
};

// The containers open: 1 is the answer, 2 the items array, 3 an issue, 4 its user.
constexpr unsigned kAnswerDepth = 1;
constexpr unsigned kItemsDepth = 2;
constexpr unsigned kIssueDepth = 3;
constexpr unsigned kUserDepth = 4;

// Key sets member_, and the value event that follows stores or skips the value and clears member_
// again. Every callback returns true, since false would make the reader stop with an error.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
 public:
  explicit Handler(PlainResult& out) : out_(out) {}

  bool Key(const char* text, rapidjson::SizeType size, bool /*copy*/) {
    member_ = classify(std::string_view(text, size));
    return true;
  }

  bool String(const char* text, rapidjson::SizeType size, bool /*copy*/) {
    // A wanted member with a value of another type is dropped without an error: for "number": "7"
    // stringField returns null.
    if (std::string* field = stringField()) field->assign(text, size);
    member_ = Member::kNone;
    return true;
  }

  // The reader picks the overload by sign and size: 1686 arrives as Uint, -1 as Int, 5000000000 as
  // Uint64.
  bool Int(int value) { return integer(value); }
  bool Uint(unsigned value) { return integer(value); }
  bool Int64(std::int64_t value) { return integer(value); }
  bool Uint64(std::uint64_t value) { return integer(static_cast<std::int64_t>(value)); }

  bool StartObject() {
    // Tested before open() raises depth_, so the depth is still that of the enclosing container: a
    // user object starts at 3 and its keys arrive at 4.
    if (member_ == Member::kUser && depth_ == kIssueDepth) in_user_ = true;
    if (in_items_ && depth_ == kItemsDepth) {
      // Growing the vector may move the earlier issues, but they are complete by then and issue_
      // is set anew for each one.
      issue_ = &out_.items.emplace_back();
      in_user_ = false;
    }
    return open();
  }

  bool EndObject(rapidjson::SizeType /*members*/) {
    --depth_;
    if (depth_ == kIssueDepth) in_user_ = false;
    if (depth_ == kItemsDepth) issue_ = nullptr;
    return true;
  }

  bool StartArray() {
    if (member_ == Member::kItems && depth_ == kAnswerDepth) in_items_ = true;
    return open();
  }

  bool EndArray(rapidjson::SizeType /*elements*/) {
    --depth_;
    if (depth_ == kAnswerDepth) in_items_ = false;
    return true;
  }

  // Any other value (null, a boolean, a fraction) is skipped.
  bool Default() {
    member_ = Member::kNone;
    return true;
  }

 private:
  bool open() {
    // Clearing member_ on the way in keeps nested values out of the fields: in "title": ["x"] the
    // string arrives with kNone.
    ++depth_;
    member_ = Member::kNone;
    return true;
  }

  Member classify(std::string_view key) const {
    if (depth_ == kAnswerDepth) return answerMember(key);
    // Depth 3 also occurs outside the items array, in an object nested within another member of
    // the answer; there issue_ is null and a "title" is ignored.
    if (depth_ == kIssueDepth && issue_ != nullptr) return issueMember(key);
    // An issue's other object members have their keys at depth 4 too; in_user_ singles out the
    // user.
    if (depth_ == kUserDepth && in_user_) return userMember(key);
    return Member::kNone;
  }

  static Member answerMember(std::string_view key) {
    if (key == "total_count") return Member::kTotalCount;
    if (key == "items") return Member::kItems;
    return Member::kNone;
  }

  static Member issueMember(std::string_view key) {
    if (key == "number") return Member::kNumber;
    if (key == "html_url") return Member::kHTMLURL;
    if (key == "title") return Member::kTitle;
    if (key == "state") return Member::kState;
    if (key == "user") return Member::kUser;
    if (key == "created_at") return Member::kCreatedAt;
    if (key == "body") return Member::kBody;
    return Member::kNone;
  }

  static Member userMember(std::string_view key) {
    if (key == "login") return Member::kLogin;
    if (key == "html_url") return Member::kUserHTMLURL;
    return Member::kNone;
  }

  // issue_ needs no null test here: classify yields these members only inside an issue, and the
  // value follows its key before the issue can end.
  std::string* stringField() const {
    switch (member_) {
    case Member::kHTMLURL: return &issue_->html_url;
    case Member::kTitle: return &issue_->title;
    case Member::kState: return &issue_->state;
    case Member::kCreatedAt: return &issue_->created_at;
    case Member::kBody: return &issue_->body;
    case Member::kLogin: return &issue_->user.login;
    case Member::kUserHTMLURL: return &issue_->user.html_url;
    default: return nullptr;
    }
  }

  bool integer(std::int64_t value) {
    if (member_ == Member::kTotalCount) out_.total_count = value;
    if (member_ == Member::kNumber) issue_->number = value;
    member_ = Member::kNone;
    return true;
  }

  PlainResult& out_;
  PlainIssue* issue_ = nullptr;
  Member member_ = Member::kNone;
  unsigned depth_ = 0;
  bool in_items_ = false;
  bool in_user_ = false;
};

// The flags are a template parameter because Reader::Parse takes them at compile time.
template <unsigned kFlags>
base::Result<void> parse(std::string_view text, PlainResult& out) {
  rapidjson::Reader reader;
  // The stream gets no length and stops at the NUL byte, hence the header's demand for one.
  rapidjson::StringStream stream(text.data());
  Handler handler(out);
  const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, handler);
  // Fields stored before the error stay in `out`.
  if (parsed.IsError()) {
    return base::Error{std::string("RapidJSON: ") + rapidjson::GetParseError_En(parsed.Code()) +
                       " at offset " + std::to_string(parsed.Offset())};
  }
  return {};
}

}  // namespace

base::Result<void> extractRapidJSON(std::string_view text, bool validate_utf8, PlainResult& out) {
  if (validate_utf8) {
    return parse<rapidjson::kParseDefaultFlags | rapidjson::kParseValidateEncodingFlag>(text, out);
  }
  return parse<rapidjson::kParseDefaultFlags>(text, out);
}

}  // namespace bench
