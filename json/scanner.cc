#include "json/scanner.h"

#include <array>
#include <utility>

#include "base/ascii.h"
#include "json/simd.h"
#include "json/syntax.h"

namespace json {

namespace {

using State = Scanner::State;
using Status = Scanner::Status;

// The syntax contexts, each the text that follows the offending byte in the message.
constexpr std::string_view kBeginningOfValue = "looking for beginning of value";
constexpr std::string_view kBeginningOfKey = "looking for beginning of object key string";
constexpr std::string_view kAfterKey = "after object key";
constexpr std::string_view kAfterMember = "after object key:value pair";
constexpr std::string_view kAfterElement = "after array element";
constexpr std::string_view kInString = "in string literal";
constexpr std::string_view kInEscape = "in string escape code";
constexpr std::string_view kInHexEscape = "in \\u hexadecimal character escape";
constexpr std::string_view kInNumber = "in numeric literal";
constexpr std::string_view kAfterDecimalPoint = "after decimal point in numeric literal";
constexpr std::string_view kInExponent = "in exponent of numeric literal";
constexpr std::string_view kExceededDepth = "exceeded max depth";

using syntax::isDigit;
using syntax::kLiterals;
using syntax::skipDigits;
using syntax::skipWhitespace;

std::string literalContext(std::uint8_t literal, std::uint8_t matched) {
  const std::string_view word = kLiterals[literal];
  std::string context = "in literal ";
  context.append(word);
  context.append(" (expecting '");
  context.push_back(word[matched]);
  context.append("')");
  return context;
}

}  // namespace

std::string quoteOffendingByte(unsigned char byte) {
  static constexpr std::array<std::string_view, 7> kControlEscapes = {"\\a", "\\b", "\\t", "\\n",
                                                                      "\\v", "\\f", "\\r"};
  std::string out = "'";
  if (byte == '\'') {
    out += "\\'";
  } else if (byte == '\\') {
    out += "\\\\";
  } else if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(static_cast<char>(byte));
  } else if (byte >= 0x07 && byte <= 0x0D) {
    out += kControlEscapes[byte - 0x07U];
  } else if (byte < 0x20 || byte == 0x7F) {
    out += "\\x";
    base::appendHex(out, byte, 2);
  } else if (byte <= 0xA0 || byte == 0xAD) {
    out += "\\u00";
    base::appendHex(out, byte, 2);
  } else {
    // Latin-1 shown as the character with that code point: two bytes of UTF-8.
    out.push_back(static_cast<char>(0xC0U | (byte >> 6U)));
    out.push_back(static_cast<char>(0x80U | (byte & 0x3FU)));
  }
  out.push_back('\'');
  return out;
}

// Kept out of line because scan() is flattened and would otherwise pull the message building into
// its loop.
[[gnu::cold, gnu::noinline]] Status Scanner::fail(unsigned char byte, std::string_view context) {
  error_.message = "invalid character ";
  error_.message += quoteOffendingByte(byte);
  error_.message.push_back(' ');
  error_.message.append(context);
  return status_ = Status::kFailed;
}

// For faults at the end of the stream, where there is no offending byte to quote.
Status Scanner::failEof(std::string message) {
  error_.message = std::move(message);
  return status_ = Status::kFailed;
}

// `end` is exclusive: the offset just past the value's last byte.
Status Scanner::complete(std::size_t end) {
  value_end_ = end;
  return status_ = Status::kComplete;
}

const char* Scanner::complete(const char* closing) {
  complete(offsetOf(closing + 1));
  return closing + 1;
}

// Flattened: the per-state steps are small functions for the reader, one loop for the machine.
[[gnu::flatten]] Status Scanner::scan(std::string_view text, std::size_t origin) {
  if (status_ != Status::kNeedMore) return status_;
  base_ = text.data();
  origin_ = origin;
  const char* const end = base_ + text.size();
  const char* p = base_ + (pos_ - origin_);
  // The bytes this call brought: a token cut by their end is read again by the next call if it is
  // no longer than they are, so that no byte is read more than twice.
  const std::size_t received = origin_ + text.size() - std::max(received_until_, origin_);
  received_until_ = origin_ + text.size();
  while (p < end && status_ == Status::kNeedMore) {
    if (index_.enabled() && !stack_.empty() && isBetweenTokens(state_)) {
      p = runIndexed(p, end);
      if (p == end || status_ != Status::kNeedMore) break;
      const Read read = readToken(p, end, received);
      p = read.stop;
      if (read.left) break;
      continue;
    }
    p = step(p, end);
  }
  pos_ = offsetOf(p);
  return status_;
}

// The byte state machine reads the token at p, where the indexed walk stopped. A token that the
// end of the bytes cuts without a fault is left for the next call, which then reads it whole on
// the indexed walk (a long string, say, which the index can then vouch for as UTF-8): this call
// stops before it, between tokens, where it started.
Scanner::Read Scanner::readToken(const char* p, const char* end, std::size_t received) {
  const State between = state_;
  p = open_string_.quote != nullptr ? enterOpenString() : step(p, end);
  while (p < end && status_ == Status::kNeedMore && !isBetweenTokens(state_)) p = step(p, end);
  const bool cut = p == end && status_ == Status::kNeedMore && !isBetweenTokens(state_);
  // From its first byte, which this call read: the white space before it may have been dropped.
  if (cut && offsetOf(end) - token_begin_ <= received) {
    state_ = between;
    return {base_ + (token_begin_ - origin_), true};
  }
  return {p, false};
}

// The bytes before the index's end hold no control byte and only whole, valid escapes (a \u's
// digits are checked even where they cross that end, and are plain string bytes after it), so the
// byte state machine would stand there in the string or, after a backslash, in its escape.
const char* Scanner::enterOpenString() {
  const OpenString open = std::exchange(open_string_, {});
  token_begin_ = offsetOf(open.quote);
  string_is_key_ = open.key;
  state_ = open.escaped ? State::kEscape : State::kString;
  return open.indexed_end;
}

// Needs p < end: the steps that take only `p` read that byte without a check.
const char* Scanner::step(const char* p, const char* end) {
  switch (state_) {
  case State::kValue:
  case State::kArrayFirst: return beginValue(p, end);
  case State::kObjectFirst:
  case State::kObjectKey: return beginKey(p, end);
  case State::kAfterKey: return afterKey(p, end);
  case State::kAfterValue: return afterValue(p, end);
  case State::kString: return inString(p, end);
  case State::kEscape: return inEscape(p);
  case State::kHex: return inHex(p);
  case State::kMinus: return afterMinus(p);
  case State::kZero:
  case State::kInt:
  case State::kFraction:
  case State::kExponent: return inDigits(p, end);
  case State::kDot: return afterDot(p);
  case State::kExponentMark:
  case State::kExponentSign: return inExponentStart(p);
  case State::kLiteral: return inLiteral(p);
  }
  return p;
}

// Leaves state_ unchanged and returns p itself, so pos_ ends at the offending byte and settled()
// does not pass it.
[[gnu::cold, gnu::noinline]] const char* Scanner::failAt(const char* p, std::string_view context) {
  fail(static_cast<unsigned char>(*p), context);
  return p;
}

const char* Scanner::open(const char* p) {
  // Tested before the push: 10000 containers may be open at once, and one more '[' gives "invalid
  // character '[' exceeded max depth".
  if (stack_.size() == kMaxDepth) return failAt(p, kExceededDepth);
  push(p);
  state_ = *p == '{' ? State::kObjectFirst : State::kArrayFirst;
  return p + 1;
}

// Callers have already matched the closing byte to the innermost container; pop() does not check
// it.
const char* Scanner::close(const char* p) {
  pop(p);
  if (stack_.empty()) {
    complete(offsetOf(p + 1));
  } else {
    state_ = State::kAfterValue;
  }
  return p + 1;
}

const char* Scanner::beginValue(const char* p, const char* end) {
  p = skipWhitespace(p, end);
  if (p == end) return p;
  if (!started_) {
    started_ = true;
    value_begin_ = offsetOf(p);
  }
  const auto byte = static_cast<unsigned char>(*p);
  token_begin_ = offsetOf(p);
  switch (byte) {
  case '{':
  case '[': return open(p);
  case ']': return state_ == State::kArrayFirst ? close(p) : failAt(p, kBeginningOfValue);
  case '"':
    string_is_key_ = false;
    state_ = State::kString;
    break;
  case '-': state_ = State::kMinus; break;
  case '0': state_ = State::kZero; break;
  case 't':
  case 'f':
  case 'n':
    literal_ = byte == 't' ? 0 : byte == 'f' ? 1 : 2;
    matched_ = 1;
    state_ = State::kLiteral;
    break;
  default:
    if (!isDigit(*p)) return failAt(p, kBeginningOfValue);
    state_ = State::kInt;
    break;
  }
  return p + 1;
}

const char* Scanner::beginKey(const char* p, const char* end) {
  p = skipWhitespace(p, end);
  if (p == end) return p;
  if (*p == '}' && state_ == State::kObjectFirst) return close(p);
  if (*p != '"') return failAt(p, kBeginningOfKey);
  token_begin_ = offsetOf(p);
  // Keys and values share the string states; this flag decides whether a ':' or the end of a value
  // is expected after the closing quote.
  string_is_key_ = true;
  state_ = State::kString;
  return p + 1;
}

const char* Scanner::afterKey(const char* p, const char* end) {
  p = skipWhitespace(p, end);
  if (p == end) return p;
  if (*p != ':') return failAt(p, kAfterKey);
  state_ = State::kValue;
  return p + 1;
}

const char* Scanner::afterValue(const char* p, const char* end) {
  if (stack_.empty()) {  // a top-level value other than an array or object ends here
    // The byte at p is not consumed or judged: "12 " completes with its end at 2.
    complete(offsetOf(p));
    return p;
  }
  p = skipWhitespace(p, end);
  if (p == end) return p;
  const bool in_object = stack_.back() == '{';
  if (*p == ',') {
    // kObjectKey rather than kObjectFirst, so a '}' straight after the comma is refused.
    state_ = in_object ? State::kObjectKey : State::kValue;
    return p + 1;
  }
  if (*p == (in_object ? '}' : ']')) return close(p);
  return failAt(p, in_object ? kAfterMember : kAfterElement);
}

// Escapes are checked here while all their bytes are at hand; one cut by the end of the bytes
// received so far goes on in kEscape and kHex.
const char* Scanner::inString(const char* p, const char* end) {
  for (;;) {
    p = simd::findStringSpecial(p, end);
    if (p == end) return p;
    if (*p == '"') {
      state_ = string_is_key_ ? State::kAfterKey : State::kAfterValue;
      return p + 1;
    }
    if (*p != '\\') return failAt(p, kInString);
    if (end - p < static_cast<std::ptrdiff_t>(syntax::kUnicodeEscapeLength)) {
      state_ = State::kEscape;
      return p + 1;
    }
    p = checkEscape(p);
    if (status_ != Status::kNeedMore) return p;
  }
}

// Checks a whole escape at p (a backslash with at least five bytes after it); returns its end.
const char* Scanner::checkEscape(const char* p) {
  const std::uint8_t length = syntax::escapeLength(p[1]);
  if (length != syntax::kUnicodeEscapeLength) return length != 0 ? p + 2 : failAt(p + 1, kInEscape);
  for (std::size_t i = 2; i < syntax::kUnicodeEscapeLength; ++i) {
    if (!syntax::isHexDigit(p[i])) return failAt(p + i, kInHexEscape);
  }
  return p + syntax::kUnicodeEscapeLength;
}

const char* Scanner::inEscape(const char* p) {
  if (*p == syntax::kUnicodeEscape) {
    matched_ = 0;
    state_ = State::kHex;
  } else if (syntax::isEscapeLetter(*p)) {
    state_ = State::kString;
  } else {
    return failAt(p, kInEscape);
  }
  return p + 1;
}

const char* Scanner::inHex(const char* p) {
  if (!syntax::isHexDigit(*p)) return failAt(p, kInHexEscape);
  if (++matched_ == 4) state_ = State::kString;
  return p + 1;
}

const char* Scanner::afterMinus(const char* p) {
  if (!isDigit(*p)) return failAt(p, kInNumber);
  state_ = *p == '0' ? State::kZero : State::kInt;
  return p + 1;
}

// In the digits of a number, or after its leading zero: what may follow depends on the part.
const char* Scanner::inDigits(const char* p, const char* end) {
  // No digit may follow a leading zero: in "[01]" the number ends before the 1, which then fails
  // as a byte after an array element.
  if (state_ != State::kZero) p = skipDigits(p, end);
  // More digits may come with the next chunk, so the state stays and the number is not taken as
  // ended.
  if (p == end) return p;
  const bool exponent_allowed = state_ != State::kExponent;
  if (*p == '.' && (state_ == State::kZero || state_ == State::kInt)) {
    state_ = State::kDot;
    return p + 1;
  }
  if ((*p == 'e' || *p == 'E') && exponent_allowed) {
    state_ = State::kExponentMark;
    return p + 1;
  }
  state_ = State::kAfterValue;  // the number ends before this byte
  return p;
}

const char* Scanner::afterDot(const char* p) {
  if (!isDigit(*p)) return failAt(p, kAfterDecimalPoint);
  state_ = State::kFraction;
  return p + 1;
}

const char* Scanner::inExponentStart(const char* p) {
  if ((*p == '+' || *p == '-') && state_ == State::kExponentMark) {
    state_ = State::kExponentSign;
  } else if (isDigit(*p)) {
    state_ = State::kExponent;
  } else {
    return failAt(p, kInExponent);
  }
  return p + 1;
}

const char* Scanner::inLiteral(const char* p) {
  const std::string_view word = kLiterals[literal_];
  // The context is a temporary string, which lives until failAt() has copied it into the message.
  // For "trux" it reads "in literal true (expecting 'e')".
  if (*p != word[matched_]) return failAt(p, literalContext(literal_, matched_));
  if (++matched_ == word.size()) state_ = State::kAfterValue;
  return p + 1;
}

bool Scanner::isBetweenTokens(State state) {
  switch (state) {
  case State::kValue:
  case State::kArrayFirst:
  case State::kObjectFirst:
  case State::kObjectKey:
  case State::kAfterKey:
  case State::kAfterValue: return true;
  default: return false;
  }
}

std::size_t Scanner::settled() const {
  if (status_ == Status::kComplete) return value_end_;
  // Outside any array or object a value is whole only once the byte after it has been seen.
  if (stack_.empty()) return 0;
  // Inside a token only what precedes it is settled: after "[12, 3" the answer is 5, because the 3
  // may still become 34.
  return isBetweenTokens(state_) ? pos_ : token_begin_;
}

Status Scanner::finish() {
  if (status_ != Status::kNeedMore) return status_;
  if (!started_) return failEof("EOF");
  if (stack_.empty()) {
    switch (state_) {
    case State::kAfterValue:
    case State::kZero:
    case State::kInt:
    case State::kFraction:
    // In these states the value is already whole and lacked only a following byte. One ending in
    // "-", "1." or "1e", or inside a string or literal, falls through to the error.
    case State::kExponent: return complete(pos_);
    default: break;
    }
  }
  return failEof("unexpected EOF");
}

}  // namespace json
