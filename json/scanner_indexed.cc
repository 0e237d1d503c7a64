// The scanner's indexed walk. Inside a container it walks the grammar over the structural index
// as straight code, from token to token: a member is a key, a colon and a value, and after every
// value comes a comma or a closing byte. It keeps no state per byte. Anything else (a fault, a
// token cut by the end of the bytes received so far or by the end of the index, the depth limit)
// hands over to the byte state machine at the start of that token, which then reads it as if the
// walk had never run, so every message and every resumption point stays that machine's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/scanner.h"
#include "json/syntax.h"

namespace json {
namespace {

using State = Scanner::State;

#if defined(ISSUE_REPORT_SMALL_READ_BUFFER)
// For the sanitizer and fuzzing builds: short inputs hold long strings too.
constexpr std::size_t kLongString = 16;
#else
// From here on a text's copy costs more than its own storage's few spare bytes.
constexpr std::size_t kLongString = 1024;
#endif

// The end of a number that starts at p (a minus sign or a digit); nullptr when it is malformed
// or may go on past end. What follows it is checked as what follows any value.
[[gnu::always_inline]] inline const char* numberEnd(const char* p, const char* end) {
  if (*p == '-') ++p;
  if (p == end || !syntax::isDigit(*p)) return nullptr;
  p = *p == '0' ? p + 1 : syntax::skipDigits(p, end);
  if (p == end) return nullptr;
  if (*p == '.') {
    ++p;
    if (p == end || !syntax::isDigit(*p)) return nullptr;
    p = syntax::skipDigits(p, end);
    if (p == end) return nullptr;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !syntax::isDigit(*p)) return nullptr;
    p = syntax::skipDigits(p, end);
    if (p == end) return nullptr;
  }
  return p;
}

// The first four bytes of a literal as one word, in the byte order of memory.
constexpr std::uint32_t wordOf(std::string_view word) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8U | syntax::byteOf(word[i]);
  return value;
}

// For each literal's first byte, the literal's first four bytes as one word; 0 elsewhere.
inline constexpr std::array<std::uint32_t, 256> kLiteralWords = [] {
  std::array<std::uint32_t, 256> words{};
  for (const std::string_view word : syntax::kLiterals) {
    words.at(syntax::byteOf(word[0])) = wordOf(word);
  }
  return words;
}();

// The literal of five bytes, whose last byte is tested on its own.
inline constexpr std::string_view kLongLiteral = syntax::kLiterals[1];
static_assert(syntax::kLiterals[0].size() == 4 && kLongLiteral.size() == 5 &&
              syntax::kLiterals[2].size() == 4);

// The end of the literal true, false or null at p, whose first byte is t, f or n; nullptr when it
// is not whole. The literal that first byte names is looked up and its first four bytes compared
// as one word, so that which literal it is takes no branch.
[[gnu::always_inline]] inline const char* literalEnd(const char* p, const char* end) {
  if (end - p < 5) return nullptr;
  const unsigned char first = syntax::byteOf(*p);
  const bool is_long = first == syntax::byteOf(kLongLiteral[0]);
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  const std::uint32_t fifth = syntax::byteOf(p[4]) ^ syntax::byteOf(kLongLiteral[4]);
  const std::uint32_t mismatch = (word ^ kLiteralWords[first]) | (fifth & (0U - is_long));
  if (mismatch != 0) return nullptr;
  return p + 4 + static_cast<int>(is_long);
}

// The end of the number or literal at p, or nullptr.
[[gnu::always_inline]] inline const char* scalarEnd(const char* p, const char* end) {
  switch (*p) {
  case 't':
  case 'f':
  case 'n': return literalEnd(p, end);
  default: return *p == '-' || syntax::isDigit(*p) ? numberEnd(p, end) : nullptr;
  }
}

}  // namespace

// The walk over the structural index, from token to token, with the state held in where the
// code stands. The index gives where each token begins, of a string only its opening quote; a
// string is passed over in one step, since the index trusts only blocks whose escapes and bytes
// need no closer look. Numbers and literals are read here. The bytes between two tokens are
// white space exactly when the first of them is: a byte that is not, after white space, would be
// a token itself. So only after a number or a literal are they looked at; after punctuation or a
// string the next token is the first byte that is not white space. Where the index ends or the
// grammar does not hold, the walk hands over to the byte state machine: at `token`, in `state`. Its
// jumps count as complexity; split into functions, the walk's state leaves the registers.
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
    return at != nullptr && at > after && syntax::isWhitespace(*after);
  };
  // The same after punctuation, where the first byte that is not white space is a token: the next
  // one the index hands out.
  const auto takeAfterPunctuation = [&](const char* after, State next) {
    token = after;
    state = next;
    at = index_.nextToken(block, bits);
    return at != nullptr;
  };
  // Passes over the string whose opening quote is at `at` to the token after it, which the index
  // hands out next (it hands out no closing quotes). The walk goes on from before the string
  // should it stop on the way to the next token taken.
  const auto passString = [&](bool key) {
    const char* const quote = at;
    at = index_.nextToken(block, bits);
    if (at == nullptr) [[unlikely]] {
      rememberCutString(quote, key);
      return false;
    }
    if (static_cast<std::size_t>(at - quote) > kLongString) [[unlikely]] {
      noteLongString(quote, at);
    }
    return true;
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
  if (*at != '"' || !passString(true)) goto stop;
colon:
  if (*at != ':' || !takeAfterPunctuation(at + 1, State::kValue)) goto stop;
value:
  switch (*at) {
  case '"':
    if (!passString(false)) goto stop;
    goto after_value;
  case '{':
  case '[':
    if (stack_.size() == kMaxDepth) goto stop;
    push(at);
    in_object = *at == '{';
    if (!takeAfterPunctuation(at + 1, in_object ? State::kObjectFirst : State::kArrayFirst)) {
      goto stop;
    }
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
    if (!takeAfterPunctuation(at + 1, in_object ? State::kObjectKey : State::kValue)) goto stop;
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
  if (!takeAfterPunctuation(at + 1, State::kAfterValue)) goto stop;
  goto after_value;

stop:
  noteWellFormedUtf8(p, index_.utf8End());
  state_ = state;
  return token;
}

// Only a string whose bytes so far the index found well-formed UTF-8 is remembered, so that the
// span noted when the index goes on inside it holds for its first bytes too.
// The string is still open where the index ended: no token follows its quote, so no quote after
// it opened another.
[[gnu::cold, gnu::noinline]] void Scanner::rememberCutString(const char* quote, bool key) {
  if (!index_.ranOutOfBytes()) return;
  const IndexCarry& carry = index_.carry();
  if (carry.in_string != 0) open_string_ = {quote, index_.indexedEnd(), carry.escaped != 0, key};
  if (index_.utf8End() != index_.indexedEnd()) return;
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

// The walk may pass over a string again after it stopped on the way to the next token.
[[gnu::cold, gnu::noinline]] void Scanner::noteLongString(const char* quote, const char* next) {
  const std::size_t at = offsetOf(quote);
  if (!long_strings_.empty() && long_strings_.back().quote >= at) return;
  long_strings_.push_back({at, offsetOf(next)});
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
