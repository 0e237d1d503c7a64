// The scanner validates one JSON value while its bytes arrive.
//
// It walks the grammar two ways. The byte state machine can stop at any byte and resume there, so
// the bytes may come in chunks of any size; inside a token its hot loops (strings, digits,
// whitespace) run over the bytes at hand without returning to the dispatch. It owns every
// message. Inside a container, the indexed walk (scanner_indexed.cc) goes from token to token
// over the structural index while the tokens are whole and valid, and hands over to the byte
// state machine for anything else. Nesting is tracked on an explicit stack,
// never by recursion, up to kMaxDepth. The value is complete the moment the closing bracket or
// brace of a top-level array or object is read, and for a top-level value of another kind at the
// byte after it or at the end of the stream. The first fault ends the scan with its message.
#ifndef ISSUE_REPORT_JSON_SCANNER_H_
#define ISSUE_REPORT_JSON_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "json/containers.h"
#include "json/structural_index.h"
#include "json/vector_level.h"

namespace json {

inline constexpr std::size_t kMaxDepth = 10000;

class Scanner {
 public:
  enum class Status : std::uint8_t { kNeedMore, kComplete, kFailed };

  // A scanner whose indexed walk uses `level`; at VectorLevel::kNone the byte state machine
  // reads every byte.
  explicit Scanner(VectorLevel level = activeVectorLevel()) : index_(level) {}

  // Scans `text` from where the previous call stopped. `text` holds the bytes received so far,
  // in order, from the offset `origin` on (it may live at another address than before); the
  // bytes before `origin` are never needed again once settled() has passed them. Returns
  // kNeedMore when every byte has been taken and the value is not complete yet.
  Status scan(std::string_view text, std::size_t origin = 0);

  // Ends the scan at the end of the stream. Returns kComplete or kFailed.
  Status finish();

  // The offset before which every token is whole and valid: where the token being read began,
  // or where the scan stands between tokens; the value's end once it is complete. A top-level
  // value other than an array or object settles nothing before it is complete.
  std::size_t settled() const;

  // The offset where the next call of scan() goes on; the bytes from there on are still needed.
  std::size_t resumesAt() const { return pos_; }

  // Every array and object so far, in the order of their opening bytes; one still open has the
  // length kStillOpen.
  const Containers& containers() const { return containers_; }

  // A long string that the indexed walk passed over: the offset of its opening quote, and that of
  // the token after it, which its bytes do not reach. Knowing that much, its text can be written
  // at its place at once, never copied there.
  struct LongString {
    std::size_t quote;
    std::size_t next_token;
  };
  // The long strings so far, in the order of their quotes; not every long string is among them.
  const std::vector<LongString>& longStrings() const { return long_strings_; }

  // The complete value lies in [valueBegin(), valueEnd()) of the text; kComplete only.
  std::size_t valueBegin() const { return value_begin_; }
  std::size_t valueEnd() const { return value_end_; }

  // Whether the string whose bytes begin at offset `begin` and whose closing quote stands at
  // offset `quote` is known to be well-formed UTF-8 (the structural index checked it).
  bool isWellFormedUtf8(std::size_t begin, std::size_t quote) const {
    return begin >= utf8_from_ && quote < utf8_until_;
  }

  // The fault's message; kFailed only.
  const base::Error& error() const { return error_; }

  enum class State : std::uint8_t {
    kValue,         // a value must begin here
    kArrayFirst,    // after '[': a value or ']'
    kObjectFirst,   // after '{': a key or '}'
    kObjectKey,     // after ',' in an object: a key
    kAfterKey,      // a ':' must follow
    kAfterValue,    // a ',' or the container's end; at the top level the value ends here
    kString,        // inside a string
    kEscape,        // after a backslash
    kHex,           // inside the four digits of \u
    kMinus,         // after a leading '-'
    kZero,          // after a leading '0'
    kInt,           // in the integer digits
    kDot,           // after the decimal point
    kFraction,      // in the fraction digits
    kExponentMark,  // after 'e' or 'E'
    kExponentSign,  // after the exponent's sign
    kExponent,      // in the exponent digits
    kLiteral,       // inside true, false or null
  };

 private:
  Status fail(unsigned char byte, std::string_view context);
  Status failEof(std::string message);
  Status complete(std::size_t end);
  // Completes the value at its closing byte p; returns where the scan stops.
  const char* complete(const char* closing);

  // The indexed walk (scanner_indexed.cc): from p, inside a container and between tokens, reads
  // whole tokens over the structural index, as far as it reaches, until one is not whole or is
  // faulty; returns where the byte state machine goes on.
  const char* runIndexed(const char* p, const char* end);
  // Remembers where the index stopped inside the string (a key when `key`) whose opening quote is
  // at `quote`, when it ran out of bytes there; goes on there when this call starts at that quote.
  void rememberCutString(const char* quote, bool key);
  bool resumeCutString(const char* p, const char* end);
  // Notes the string whose opening quote is at `quote` and whose next token is at `next`, once.
  void noteLongString(const char* quote, const char* next);
  // Notes that the bytes in [begin, end) are well-formed UTF-8.
  void noteWellFormedUtf8(const char* begin, const char* end);
  static bool isBetweenTokens(State state);

  // Opens the container whose opening byte is at p; closes the innermost one at p.
  void push(const char* p) {
    stack_.push_back(*p);
    open_.emplace_back(containers_.size(), offsetOf(p));
    containers_.push_back({kStillOpen, 0});
  }
  void pop(const char* p) {
    stack_.pop_back();
    const auto [index, offset] = open_.back();
    open_.pop_back();
    const std::size_t length = offsetOf(p) - offset;
    containers_[index] = {length >= kStillOpen ? 0 : static_cast<std::uint32_t>(length),
                          static_cast<std::uint32_t>(containers_.size() - index - 1)};
  }

  // Reads the token at p with the byte state machine; returns where it stopped. A token cut by
  // the end and at most `received` bytes long is left for the next call: the scan stops before it.
  struct Read {
    const char* stop;
    bool left;
  };
  Read readToken(const char* p, const char* end, std::size_t received);
  // Enters the string the walk stopped in, as if the byte state machine had read it up to where
  // the index ended; returns where to read on.
  const char* enterOpenString();
  // One step of the scan from p: consumes what the state allows, returns where it stopped.
  const char* step(const char* p, const char* end);
  const char* failAt(const char* p, std::string_view context);
  const char* open(const char* p);
  const char* close(const char* p);
  const char* beginValue(const char* p, const char* end);
  const char* beginKey(const char* p, const char* end);
  const char* afterKey(const char* p, const char* end);
  const char* afterValue(const char* p, const char* end);
  const char* inString(const char* p, const char* end);
  const char* checkEscape(const char* p);
  const char* inEscape(const char* p);
  const char* inHex(const char* p);
  const char* afterMinus(const char* p);
  const char* inDigits(const char* p, const char* end);
  const char* afterDot(const char* p);
  const char* inExponentStart(const char* p);
  const char* inLiteral(const char* p);

  // The offset in the whole value of the byte at p, a byte of the current scan() call's text.
  std::size_t offsetOf(const char* p) const {
    return origin_ + static_cast<std::size_t>(p - base_);
  }

  const char* base_ = nullptr;  // the text of the current scan() call
  std::size_t origin_ = 0;      // the offset of its first byte
  std::size_t pos_ = 0;
  std::size_t received_until_ = 0;  // the offset after the last byte of the previous call
  std::size_t token_begin_ = 0;     // where the token that the byte state machine reads began
  std::size_t value_begin_ = 0;
  std::size_t value_end_ = 0;
  State state_{};
  bool started_ = false;        // a byte other than whitespace has been seen
  bool string_is_key_ = false;  // the string being read is an object key
  std::uint8_t literal_ = 0;    // which of true, false, null is being read
  std::uint8_t matched_ = 0;    // letters of the literal, or hex digits of \u, read so far
  std::string stack_;           // one byte per open container: '{' or '['
  // Per open container: its entry in containers_ and the offset of its opening byte.
  std::vector<std::pair<std::size_t, std::size_t>> open_;
  Containers containers_;
  Status status_ = Status::kNeedMore;
  base::Error error_;
  StructuralIndex index_;
  // The string the index stopped inside at the end of the last call: the offsets of its opening
  // quote and of the first block not indexed, and what the index carried there.
  static constexpr std::size_t kNoCutString = SIZE_MAX;
  struct CutString {
    std::size_t quote = kNoCutString;
    std::size_t block = 0;
    IndexCarry carry;
  };
  CutString cut_string_;
  // The string the walk of this call stopped in because the index ran out of bytes inside it:
  // its opening quote, where the indexed blocks end (the index found every byte before that
  // valid inside the string), and whether the byte there is escaped. The byte state machine
  // reads only the bytes from there on.
  struct OpenString {
    const char* quote = nullptr;
    const char* indexed_end = nullptr;
    bool escaped = false;
    bool key = false;
  };
  OpenString open_string_;
  std::vector<LongString> long_strings_;
  // The bytes the index found well-formed UTF-8: the last span of them, as offsets.
  std::size_t utf8_from_ = 0;
  std::size_t utf8_until_ = 0;
};

// Returns the offending byte as a syntax message shows it: single-quoted, with escapes.
std::string quoteOffendingByte(unsigned char byte);

}  // namespace json

#endif  // ISSUE_REPORT_JSON_SCANNER_H_
