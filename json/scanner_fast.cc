// The scanner's fast path. Inside a container, while the bytes at hand hold whole tokens, it
// walks the grammar as straight code: a member is a key, a colon and a value, and after every
// value comes a comma or a closing byte. It keeps no state per byte. Anything else (a fault, a
// token cut by the end of the bytes received so far, the depth limit) hands over to the byte
// state machine at the start of that token, which then reads it as if the fast path had never
// run, so every message and every resumption point stays that machine's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/scanner.h"
#include "json/simd.h"

namespace json {
namespace {

using State = Scanner::State;

// For a byte after a backslash: the length of the escape it begins, or 0 when it begins none.
constexpr std::array<std::uint8_t, 256> kEscapeLengths = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (const char letter : std::string_view("\"\\/bfnrt")) {
    lengths[static_cast<unsigned char>(letter)] = 2;
  }
  lengths['u'] = 6;
  return lengths;
}();

constexpr std::array<bool, 256> kHexDigits = [] {
  std::array<bool, 256> hex{};
  for (const char digit : std::string_view("0123456789abcdefABCDEF")) {
    hex[static_cast<unsigned char>(digit)] = true;
  }
  return hex;
}();

[[gnu::always_inline]] inline unsigned char byteAt(const char* p) {
  return static_cast<unsigned char>(*p);
}

[[gnu::always_inline]] inline bool isDigit(const char* p) {
  return static_cast<unsigned>(byteAt(p) - '0') < 10U;
}

[[gnu::always_inline]] inline bool isWhitespace(const char* p) {
  return *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t';
}

[[gnu::always_inline]] inline const char* skipWhitespace(const char* p, const char* end) {
  while (p < end && byteAt(p) <= ' ' && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
    ++p;
  }
  return p;
}

[[gnu::always_inline]] inline const char* skipDigits(const char* p, const char* end) {
  while (p < end && isDigit(p)) ++p;
  return p;
}

// The length of the escape at p (a backslash with at least five bytes after it), or 0 when it is
// not a whole, well-formed escape.
[[gnu::always_inline]] inline std::uint8_t escapeLength(const char* p) {
  const std::uint8_t length = kEscapeLengths[byteAt(p + 1)];
  if (length == 6 && !(kHexDigits[byteAt(p + 2)] && kHexDigits[byteAt(p + 3)] &&
                       kHexDigits[byteAt(p + 4)] && kHexDigits[byteAt(p + 5)])) {
    return 0;
  }
  return length;
}

// The end of the escape at p, a byte that is not a double quote but stops a string's plain run;
// nullptr when it is not a whole, well-formed escape.
[[gnu::always_inline]] inline const char* escapeEnd(const char* p, const char* end) {
  if (*p != '\\' || end - p < 6) return nullptr;
  const std::uint8_t length = escapeLength(p);
  return length == 0 ? nullptr : p + length;
}

// The end of a string whose body starts at p, after its closing quote; nullptr when the string
// holds a fault or may go on past end. Escapes are taken from the same block's mask, without
// loading the bytes again.
[[gnu::always_inline]] inline const char* stringEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    unsigned mask = simd::stringSpecialMask(p);
    const char* next = p + 16;
    while (mask != 0) {
      const char* const special = p + __builtin_ctz(mask);
      if (*special == '"') return special + 1;
      const char* const after = escapeEnd(special, end);
      if (after == nullptr) return nullptr;
      if (after >= next) {  // the escape runs to the next block or past it
        next = after;
        break;
      }
      mask &= ~0U << static_cast<unsigned>(after - p);
    }
    p = next;
  }
#endif
  for (;;) {
    p = simd::findStringSpecial(p, end);
    if (p == end) return nullptr;
    if (*p == '"') return p + 1;
    p = escapeEnd(p, end);
    if (p == nullptr) return nullptr;
  }
}

// The end of a number that starts at p (a minus sign or a digit); nullptr when it is malformed
// or may go on past end. What follows it is checked as what follows any value.
[[gnu::always_inline]] inline const char* numberEnd(const char* p, const char* end) {
  if (*p == '-') ++p;
  if (p == end || !isDigit(p)) return nullptr;
  p = *p == '0' ? p + 1 : skipDigits(p, end);
  if (p == end) return nullptr;
  if (*p == '.') {
    ++p;
    if (p == end || !isDigit(p)) return nullptr;
    p = skipDigits(p, end);
    if (p == end) return nullptr;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(p)) return nullptr;
    p = skipDigits(p, end);
    if (p == end) return nullptr;
  }
  return p;
}

// The end of the literal true, false or null at p; nullptr when it is not whole.
[[gnu::always_inline]] inline const char* literalEnd(const char* p, const char* end) {
  if (end - p < 5) return nullptr;
  if (std::memcmp(p, "true", 4) == 0 || std::memcmp(p, "null", 4) == 0) return p + 4;
  if (std::memcmp(p, "false", 5) == 0) return p + 5;
  return nullptr;
}

// The end of the scalar value at p, or nullptr.
[[gnu::always_inline]] inline const char* scalarEnd(const char* p, const char* end) {
  switch (*p) {
  case '"': return stringEnd(p + 1, end);
  case 't':
  case 'f':
  case 'n': return literalEnd(p, end);
  default: return *p == '-' || isDigit(p) ? numberEnd(p, end) : nullptr;
  }
}

}  // namespace

// One run of the fast path: where it stands, and where and in which state the byte state machine
// takes over when the token there is not whole (whitespace before a token belongs to it). Each
// step returns false to hand over, or when the value is complete.
struct Scanner::FastRun {
  Scanner& scanner;
  const char* p;
  const char* const end;
  const char* token = p;
  State state = scanner.state_;
  bool in_object = scanner.stack_.back() == '{';

  // Moves past whitespace to the next token, which starts at `at` in `next`; false at the end.
  [[gnu::always_inline]] bool nextToken(const char* at, State next) {
    token = at;
    state = next;
    p = skipWhitespace(at, end);
    return p < end;
  }

  [[gnu::always_inline]] bool key() {
    if (*p == '}' && state == State::kObjectFirst) return close();
    if (*p != '"') return false;
    const char* after = stringEnd(p + 1, end);
    return after != nullptr && nextToken(after, State::kAfterKey);
  }

  [[gnu::always_inline]] bool colon() { return *p == ':' && nextToken(p + 1, State::kValue); }

  [[gnu::always_inline]] bool value() {
    if (*p == '{' || *p == '[') return open();
    if (*p == ']' && state == State::kArrayFirst) return close();
    const char* after = scalarEnd(p, end);
    return after != nullptr && nextToken(after, State::kAfterValue);
  }

  [[gnu::always_inline]] bool afterValue() {
    if (*p == ',') return nextToken(p + 1, in_object ? State::kObjectKey : State::kValue);
    return *p == (in_object ? '}' : ']') && close();
  }

  [[gnu::always_inline]] bool open() {
    if (scanner.stack_.size() == kMaxDepth) return false;
    scanner.push(p);
    in_object = *p == '{';
    return nextToken(p + 1, in_object ? State::kObjectFirst : State::kArrayFirst);
  }

  [[gnu::always_inline]] bool close() {
    scanner.pop(p);
    if (scanner.stack_.empty()) {
      p = scanner.complete(p);
      return false;
    }
    in_object = scanner.stack_.back() == '{';
    return nextToken(p + 1, State::kAfterValue);
  }

  // One member or element, or what follows a value; false to stop.
  [[gnu::always_inline]] bool step() {
    switch (state) {
    case State::kObjectFirst:
    case State::kObjectKey:
      if (!key()) return false;
      if (state != State::kAfterKey) return true;  // an empty object closed
      [[fallthrough]];
    case State::kAfterKey:
      if (!colon()) return false;
      [[fallthrough]];
    case State::kValue:
    case State::kArrayFirst: return value();
    case State::kAfterValue: return afterValue();
    default: return false;
    }
  }
};

const char* Scanner::runFast(const char* p, const char* const end) {
  if (index_.enabled()) {
    p = runIndexed(p, end);
    if (status_ != Status::kNeedMore || p == end) return p;
  }
  FastRun run{*this, p, end};
  if (!run.nextToken(p, run.state)) return run.token;
  while (run.step()) {
  }
  if (status_ != Status::kNeedMore) return run.p;
  state_ = run.state;
  return run.token;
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

// The walk over the structural index: the grammar of FastRun, from token to token, with the
// state held in where the code stands. The index gives where each token begins and, after the
// opening quote of a string, its closing quote; a string is passed over in one step, since the
// index trusts only blocks whose escapes and bytes need no closer look. Numbers and literals are
// read here. The bytes between two tokens are white space exactly when the first of them is: a
// byte that is not, after white space, would be a token itself. Where the index ends or the
// grammar does not hold, the walk hands over as FastRun does: at `token`, in `state`. Its jumps
// count as complexity; split into functions, the walk's state leaves the registers.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
const char* Scanner::runIndexed(const char* p, const char* const end) {
  // A string that the last call's index reached into but not out of: the index goes on inside it.
  if (!resumeCutString(p, end)) index_.start(p, end);
  const char* block = nullptr;  // the index's block, and its tokens not taken yet
  std::uint64_t bits = 0;
  State state = state_;
  const char* token = p;
  const char* at = nullptr;  // the token being read
  bool in_object = stack_.back() == '{';

  // Takes the token after one that ended at `after`; `next` is the state there.
  const auto take = [&](const char* after, State next) {
    token = after;
    state = next;
    at = index_.nextToken(block, bits);
    if (at == after) return true;
    return at != nullptr && at > after && isWhitespace(after);
  };
  // Passes over the string whose opening quote is at `at`, and takes the token after it.
  const auto passString = [&](State next) {
    const char* const closing = index_.nextToken(block, bits);
    if (closing == nullptr) [[unlikely]] {
      rememberCutString(at);
      return false;
    }
    return take(closing + 1, next);
  };

  if (!take(p, state)) goto stop;
  switch (state) {
  case State::kObjectFirst:
    if (*at == '}') goto close;
    goto key;
  case State::kObjectKey: goto key;
  case State::kAfterKey: goto colon;
  case State::kValue:
  case State::kArrayFirst: goto value;
  case State::kAfterValue: goto after_value;
  default: goto stop;
  }

key:
  if (*at != '"' || !passString(State::kAfterKey)) goto stop;
colon:
  if (*at != ':' || !take(at + 1, State::kValue)) goto stop;
value:
  switch (*at) {
  case '"':
    if (!passString(State::kAfterValue)) goto stop;
    goto after_value;
  case '{':
  case '[':
    if (stack_.size() == kMaxDepth) goto stop;
    push(at);
    in_object = *at == '{';
    if (!take(at + 1, in_object ? State::kObjectFirst : State::kArrayFirst)) goto stop;
    if (*at == (in_object ? '}' : ']')) goto close;
    if (in_object) goto key;
    goto value;
  case ']':
    if (state != State::kArrayFirst) goto stop;
    goto close;
  default: {
    const char* const after = scalarEnd(at, end);
    if (after == nullptr || !take(after, State::kAfterValue)) goto stop;
    goto after_value;
  }
  }
after_value:
  if (*at == ',') {
    if (!take(at + 1, in_object ? State::kObjectKey : State::kValue)) goto stop;
    if (in_object) goto key;
    goto value;
  }
  if (*at != (in_object ? '}' : ']')) goto stop;
close:
  pop(at);
  if (stack_.empty()) {
    noteWellFormedUtf8(p, index_.utf8End());
    return complete(at);
  }
  in_object = stack_.back() == '{';
  if (!take(at + 1, State::kAfterValue)) goto stop;
  goto after_value;

stop:
  noteWellFormedUtf8(p, index_.utf8End());
  state_ = state;
  return token;
}

// Only a string whose bytes so far the index found well-formed UTF-8 is remembered, so that the
// span noted when the index goes on inside it holds for its first bytes too.
[[gnu::cold, gnu::noinline]] void Scanner::rememberCutString(const char* quote) {
  if (!index_.ranOutOfBytes() || index_.utf8End() != index_.indexedEnd()) return;
  cut_string_ = {offsetOf(quote), offsetOf(index_.indexedEnd()), index_.carry()};
}

// Taken only where this call starts at the same opening quote, which means the scan went no
// further than it last time (the token was left for this call), and the three bytes before the
// block are still held, for the UTF-8 check.
[[gnu::noinline]] bool Scanner::resumeCutString(const char* p, const char* end) {
  const CutString cut = cut_string_;
  cut_string_.quote = kNoCutString;
  if (cut.quote != offsetOf(p) || cut.block < origin_ + 3) return false;
  index_.resumeInString(p, base_ + (cut.block - origin_), end, cut.carry);
  return true;
}

// Spans that meet make one: the index starts again where the byte paths left it.
void Scanner::noteWellFormedUtf8(const char* begin, const char* end) {
  if (end <= begin) return;
  const std::size_t from = offsetOf(begin);
  const std::size_t until = offsetOf(end);
  if (from >= utf8_from_ && from <= utf8_until_) {
    utf8_until_ = std::max(utf8_until_, until);
  } else {
    utf8_from_ = from;
    utf8_until_ = until;
  }
}

}  // namespace json
