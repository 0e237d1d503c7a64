// Escaping of the values that the issue list report inserts into its HTML. There are two places:
// text content between tags (escapeHTMLText), and a link target that forms the whole of a
// single-quoted href value (escapeURLAttr: filterURL, then normalizeURL, then the text table).
// Every operation is a pure function that cannot fail. When a step changes nothing its result is
// a view of its input, so an unchanged value is never copied.
#ifndef ISSUE_REPORT_APP_ESCAPE_ESCAPE_H_
#define ISSUE_REPORT_APP_ESCAPE_ESCAPE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace escape {

// A value that the report inserts: a text (viewed, never copied) or an integer.
using Value = std::variant<std::string_view, std::int64_t>;

// What filterURL puts in place of a whole link target whose scheme is not http, https or mailto.
// A number sign and ASCII letters only, so the later steps leave it as it is.
inline constexpr std::string_view kUnsafeURL = "#blockedlink";

// The text that an escaping step returns: either a view of the bytes it was given (the step
// changed nothing) or bytes of its own. A borrowing Text is valid only while those bytes are.
class [[nodiscard]] Text {
 public:
  // Returns a Text that views `bytes` without copying them.
  static Text borrowing(std::string_view bytes) { return Text(bytes, {}, false); }
  // Returns a Text that holds `bytes`.
  static Text owning(std::string bytes) { return Text({}, std::move(bytes), true); }

  // Returns the bytes of the text.
  std::string_view view() const { return owns_ ? std::string_view{own_} : borrowed_; }
  // Returns whether the text holds bytes of its own rather than viewing its input.
  bool owns() const { return owns_; }

 private:
  Text(std::string_view borrowed, std::string own, bool owns)
      : borrowed_(borrowed), own_(std::move(own)), owns_(owns) {}

  std::string_view borrowed_;
  std::string own_;
  bool owns_;
};

// Returns the text form of `value`: a text as it is (borrowed), an integer in decimal with the
// fewest digits and a leading minus sign when negative.
Text textOfValue(Value value);

// Returns the text of `value` with NUL replaced by U+FFFD (EF BF BD) and each of " & ' + < > by
// its character reference; every other byte, invalid UTF-8 included, is copied.
Text escapeHTMLText(Value value);

// Returns `text` when it has no scheme (no colon, or a slash before the first colon) or when its
// scheme is http, https or mailto under the case rule (base/case_rule.h); otherwise kUnsafeURL.
std::string_view filterURL(std::string_view text);

// Returns `text` with every byte that is neither unreserved, reserved nor the percent sign of a
// valid escape written as "%" and two lowercase hexadecimal digits.
Text normalizeURL(std::string_view text);

// Returns the text of `value` made safe as a single-quoted href value: filterURL, then
// normalizeURL, then the table of escapeHTMLText.
Text escapeURLAttr(Value value);

}  // namespace escape

#endif  // ISSUE_REPORT_APP_ESCAPE_ESCAPE_H_
