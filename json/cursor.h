// A cursor over a JSON value that the scanner has already validated.
//
// Because the text is known to be well formed, the cursor checks nothing: it finds where
// tokens end and hands out their raw bytes. Skipping a value, however deep, is a flat loop
// over quotes, brackets and braces.
#ifndef ISSUE_REPORT_JSON_CURSOR_H_
#define ISSUE_REPORT_JSON_CURSOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "json/containers.h"

namespace json {

enum class Kind : std::uint8_t { kString, kNumber, kBool, kNull, kObject, kArray };

// Returns the word that type mismatches use for a kind: "string", "number", "bool", ...
std::string_view kindWord(Kind kind);

class Cursor {
 public:
  // `validated` must be exactly one complete value as the scanner accepted it, and `containers`
  // what the scanner learnt about its arrays and objects.
  Cursor(std::string_view validated, const Containers& containers)
      : p_(validated.data()), end_(validated.data() + validated.size()), containers_(containers) {}

  // Returns where the cursor stands: nothing before it is read again.
  const char* position() const { return p_; }

  // Returns the kind of the value that starts at the cursor.
  Kind peek();

  // Consumes a string; returns the bytes between its quotes, escapes untouched.
  std::string_view string();
  // Consumes a string; stores its text in `out` (escapes replaced, invalid UTF-8 bytes made
  // U+FFFD). `scratch` is working room that the next call may reuse.
  void text(std::string& out, std::string& scratch);
  // Consumes a number; returns its text as written.
  std::string_view number();
  // Consumes any value; returns its text as written.
  std::string_view raw();
  // Consumes any value.
  void skip();

  // Consumes the '{' of an object or the '[' of an array.
  void enter() {
    skipWhitespace();
    ++p_;
    ++container_;
  }
  // Moves to the next member of the object entered last: returns false (consuming the '}') when
  // there is none; else consumes the key and the colon, returns the key's raw bytes in `key` and
  // sets `escaped` when they hold an escape.
  bool nextMember(std::string_view& key, bool& escaped);
  // Moves to the next element of the array entered last: returns false (consuming the ']') when
  // there is none.
  bool nextElement();

 private:
  void skipWhitespace();
  void skipString();
  void skipContainer();
  void skipScalar();

  const char* p_;
  const char* end_;
  const Containers& containers_;
  std::size_t container_ = 0;  // the entry of the next array or object in containers_
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_CURSOR_H_
