// A cursor over a JSON value that a scanner validates while its bytes arrive.
//
// The cursor reads a token only once the scanner has passed it, so it checks nothing itself: it
// finds where tokens end and hands out their bytes. When it reaches bytes not validated yet it
// asks its reader for more, which also lets the reader drop the bytes behind it. Skipping a
// value, however deep, is a flat loop over quotes, brackets and braces, or one jump where the
// scanner recorded its length.
#ifndef ISSUE_REPORT_JSON_CURSOR_H_
#define ISSUE_REPORT_JSON_CURSOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/simd.h"
#include "json/syntax.h"

namespace json {

enum class Kind : std::uint8_t { kString, kNumber, kBool, kNull, kObject, kArray };

// Returns the word that type mismatches use for a kind: "string", "number", "bool", ...
std::string_view kindWord(Kind kind);

class Reader;

// Walks the value that a Reader reads, token by token. Made by its Reader.
class Cursor {
 public:
  explicit Cursor(Reader& reader);
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Whether the cursor stopped because the value could not be read to its end. It then reads
  // nothing more: peek() gives kNull, nextMember() and nextElement() give false.
  bool stopped() const { return stopped_; }

  // Returns the kind of the value that starts at the cursor.
  Kind peek();
  // Whether the value at the cursor is a string: peek() == Kind::kString, inline, for the fields
  // that expect one.
  bool atString() { return awaitToken() && *p_ == '"'; }

  // Consumes a string; returns the bytes between its quotes, escapes untouched. The view lasts
  // until the cursor next moves.
  std::string_view string();
  // Consumes a string; stores its text in `out` (escapes replaced, invalid UTF-8 bytes made
  // U+FFFD). `scratch` is working room that the next call may reuse.
  void text(std::string& out, std::string& scratch);
  // Consumes a number; returns its text as written, a view that lasts until the cursor next moves.
  std::string_view number();
  // Consumes any value.
  void skip() {
    if (p_ < settled_ && *p_ == '"') return skipString();  // the most common, inline
    skipValue();
  }

  // Consumes the '{' of an object or the '[' of an array.
  void enter() {
    if (!awaitToken()) return;
    ++p_;
    ++container_;
  }
  // Moves to the next member of the object entered last: returns false (consuming the '}') when
  // there is none; else consumes the key and the colon, returns the key's raw bytes in `key` (a
  // view that lasts until the cursor next moves) and sets `escaped` when they hold an escape.
  bool nextMember(std::string_view& key, bool& escaped) {
    // Inline, the common case: the key right at the cursor or after its comma, without escapes,
    // and the colon right after it, validated already. The comma is stepped over without a
    // branch, and a key's end is most often among the first bytes looked at.
    if (settled_ - p_ >= 2) {  // no offset taken from p_, which is null once stopped
      const char* const at = p_ + static_cast<int>(*p_ == ',');
      const char* const begin = at + 1;
      if (*at == '"' && heldFrom(begin) >= simd::kMaskBytes) {
        const unsigned mask = simd::quoteOrBackslashMask(begin);
        const char* const stop = mask != 0
                                     ? begin + __builtin_ctz(mask)
                                     : simd::findQuoteOrBackslash(begin + simd::kMaskBytes, end_);
        if (stop + 1 < settled_ && *stop == '"' && stop[1] == ':') {
          key = {begin, static_cast<std::size_t>(stop - begin)};
          escaped = false;
          p_ = stop + 2;
          return true;
        }
      }
    }
    // Through locals, so that the caller's key and flag need no address and stay in registers.
    std::string_view found;
    bool found_escaped = false;
    const bool more = nextMemberByBytes(found, found_escaped);
    key = found;
    escaped = found_escaped;
    return more;
  }
  // Returns how many bytes from p on are held, for p among them (a key's bytes, until the cursor
  // next moves): as many can be read from p at once.
  std::size_t heldFrom(const char* p) const { return static_cast<std::size_t>(end_ - p); }
  // Moves to the next element of the array entered last: returns false (consuming the ']') when
  // there is none.
  bool nextElement();

 private:
  // Moves past whitespace and makes sure the token there has been validated whole; false when it
  // never will be. The bytes from offset `keep_at` of the value on stay held.
  static constexpr std::size_t kKeepFromHere = SIZE_MAX;
  bool awaitToken(std::size_t keep_at = kKeepFromHere) {
    skipWhitespace();
    return p_ < settled_ || awaitMore(keep_at);
  }
  bool awaitMore(std::size_t keep_at);
  // Makes sure the whole array or object at the cursor, up to its closing byte, has been
  // validated; false when it never will be.
  bool awaitContainer();
  // Asks the reader for more, keeping the bytes from offset `keep_at` on; false when none will
  // come.
  bool fetch(std::size_t keep_at);
  std::size_t offsetOf(const char* p) const;
  // Takes the reader's bytes afresh; the cursor stands at offset `at` of the value.
  void refresh(std::size_t at);
  // Whether the scanner has read the closing byte of the array or object with that entry.
  bool isClosed(std::size_t container) const;

  // How many bytes after the opening quote at the cursor the string's text may take, where the
  // scanner noted it long; 0 where it did not.
  std::size_t longStringReach();

  // nextMember() and skip() for all that their inline parts leave.
  bool nextMemberByBytes(std::string_view& key, bool& escaped);
  void skipValue();

  void skipWhitespace() { p_ = syntax::skipWhitespace(p_, end_); }
  void skipString() {
    ++p_;  // the opening quote
    for (;;) {
      p_ = simd::findQuoteOrBackslash<true>(p_, end_);
      if (*p_ == '"') break;
      p_ += 2;  // a backslash and the byte it escapes; \u's digits hold no quote
    }
    ++p_;
  }
  void skipContainer();
  void skipScalar();

  Reader& reader_;
  const char* begin_ = nullptr;  // the first byte held: offset origin_ of the value
  std::size_t origin_ = 0;
  const char* p_ = nullptr;
  const char* end_ = nullptr;      // after the last byte held
  const char* settled_ = nullptr;  // every token before it is valid and whole
  std::size_t container_ = 0;      // the entry of the next array or object in the containers
  std::size_t long_string_ = 0;    // the first of the scanner's long strings not behind the cursor
  bool stopped_ = false;
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_CURSOR_H_
