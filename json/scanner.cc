#include "json/scanner.h"

#include <array>
#include <cstdio>

#include "json/simd.h"

namespace json {

enum class Scanner::State : std::uint8_t {
  kValue,        // a value must begin here
  kArrayFirst,   // after '[': a value or ']'
  kObjectFirst,  // after '{': a key or '}'
  kObjectKey,    // after ',' in an object: a key
  kAfterKey,     // a ':' must follow
  kAfterValue,   // a ',' or the container's end; at the top level the value ends here
  kString,       // inside a string
  kEscape,       // after a backslash
  kHex,          // inside the four digits of \u
  kMinus,        // after a leading '-'
  kZero,         // after a leading '0'
  kInt,          // in the integer digits
  kDot,          // after the decimal point
  kFraction,     // in the fraction digits
  kExponentMark,  // after 'e' or 'E'
  kExponentSign,  // after the exponent's sign
  kExponent,     // in the exponent digits
  kLiteral,      // inside true, false or null
};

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

constexpr std::array<std::string_view, 3> kLiterals = {"true", "false", "null"};

bool isWhitespace(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}
bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool isHexDigit(unsigned char byte) {
  return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}
bool isEscapeLetter(unsigned char byte) {
  switch (byte) {
  case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return true;
  default: return false;
  }
}

const char* skipWhitespace(const char* p, const char* end) {
  while (p < end && isWhitespace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* skipDigits(const char* p, const char* end) {
  while (p < end && isDigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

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
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
  } else if (byte <= 0xA0 || byte == 0xAD) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04x", byte);
    out += hex;
  } else {
    // Latin-1 shown as the character with that code point: two bytes of UTF-8.
    out.push_back(static_cast<char>(0xC0U | (byte >> 6U)));
    out.push_back(static_cast<char>(0x80U | (byte & 0x3FU)));
  }
  out.push_back('\'');
  return out;
}

Status Scanner::fail(unsigned char byte, std::string_view context) {
  error_.message = "invalid character ";
  error_.message += quoteOffendingByte(byte);
  error_.message.push_back(' ');
  error_.message.append(context);
  return status_ = Status::kFailed;
}

Status Scanner::failEof(std::string message) {
  error_.message = std::move(message);
  return status_ = Status::kFailed;
}

Status Scanner::complete(std::size_t end) {
  value_end_ = end;
  return status_ = Status::kComplete;
}

Status Scanner::scan(std::string_view text) {
  if (status_ != Status::kNeedMore) return status_;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + pos_;
  const auto offset = [begin](const char* at) { return static_cast<std::size_t>(at - begin); };
  // Kept in registers while scanning; stored back when the bytes run out.
  State state = state_;
  bool string_is_key = string_is_key_;

  while (p < end) {
    switch (state) {
    case State::kValue:
    case State::kArrayFirst: {
      p = skipWhitespace(p, end);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      if (!started_) {
        started_ = true;
        value_begin_ = offset(p);
      }
      switch (byte) {
      case '{':
      case '[':
        if (stack_.size() == kMaxDepth) return fail(byte, kExceededDepth);
        stack_.push_back(static_cast<char>(byte));
        state = byte == '{' ? State::kObjectFirst : State::kArrayFirst;
        break;
      case '"':
        string_is_key = false;
        state = State::kString;
        break;
      case '-': state = State::kMinus; break;
      case '0': state = State::kZero; break;
      case 't':
      case 'f':
      case 'n':
        literal_ = byte == 't' ? 0 : byte == 'f' ? 1 : 2;
        matched_ = 1;
        state = State::kLiteral;
        break;
      case ']':
        if (state != State::kArrayFirst) return fail(byte, kBeginningOfValue);
        stack_.pop_back();
        if (stack_.empty()) return complete(offset(p) + 1);
        state = State::kAfterValue;
        break;
      default:
        if (!isDigit(byte)) return fail(byte, kBeginningOfValue);
        state = State::kInt;
        break;
      }
      ++p;
      break;
    }
    case State::kObjectFirst:
    case State::kObjectKey: {
      p = skipWhitespace(p, end);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == '"') {
        string_is_key = true;
        state = State::kString;
      } else if (byte == '}' && state == State::kObjectFirst) {
        stack_.pop_back();
        if (stack_.empty()) return complete(offset(p) + 1);
        state = State::kAfterValue;
      } else {
        return fail(byte, kBeginningOfKey);
      }
      ++p;
      break;
    }
    case State::kAfterKey: {
      p = skipWhitespace(p, end);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      if (byte != ':') return fail(byte, kAfterKey);
      state = State::kValue;
      ++p;
      break;
    }
    case State::kAfterValue: {
      if (stack_.empty()) return complete(offset(p));
      p = skipWhitespace(p, end);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      const bool in_object = stack_.back() == '{';
      if (byte == ',') {
        state = in_object ? State::kObjectKey : State::kValue;
      } else if (byte == (in_object ? '}' : ']')) {
        stack_.pop_back();
        if (stack_.empty()) return complete(offset(p) + 1);
      } else {
        return fail(byte, in_object ? kAfterMember : kAfterElement);
      }
      ++p;
      break;
    }
    case State::kString: {
      // Escapes are checked here while all their bytes are at hand; one cut by the end of the
      // bytes received so far goes on in kEscape and kHex.
      for (;;) {
        p = simd::findStringSpecial(p, end);
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '"') {
          ++p;
          state = string_is_key ? State::kAfterKey : State::kAfterValue;
          break;
        }
        if (byte != '\\') return fail(byte, kInString);
        if (end - p < 6) {
          ++p;
          state = State::kEscape;
          break;
        }
        const auto letter = static_cast<unsigned char>(p[1]);
        if (letter == 'u') {
          for (int i = 2; i < 6; ++i) {
            const auto digit = static_cast<unsigned char>(p[i]);
            if (!isHexDigit(digit)) return fail(digit, kInHexEscape);
          }
          p += 6;
        } else if (isEscapeLetter(letter)) {
          p += 2;
        } else {
          return fail(letter, kInEscape);
        }
      }
      break;
    }
    case State::kEscape: {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == 'u') {
        matched_ = 0;
        state = State::kHex;
      } else if (isEscapeLetter(byte)) {
        state = State::kString;
      } else {
        return fail(byte, kInEscape);
      }
      ++p;
      break;
    }
    case State::kHex: {
      const auto byte = static_cast<unsigned char>(*p);
      if (!isHexDigit(byte)) return fail(byte, kInHexEscape);
      if (++matched_ == 4) state = State::kString;
      ++p;
      break;
    }
    case State::kMinus: {
      const auto byte = static_cast<unsigned char>(*p);
      if (!isDigit(byte)) return fail(byte, kInNumber);
      state = byte == '0' ? State::kZero : State::kInt;
      ++p;
      break;
    }
    case State::kInt:
      p = skipDigits(p, end);
      if (p == end) break;
      [[fallthrough]];
    case State::kZero: {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == '.') {
        state = State::kDot;
      } else if (byte == 'e' || byte == 'E') {
        state = State::kExponentMark;
      } else {
        state = State::kAfterValue;  // the number ends before this byte
        break;
      }
      ++p;
      break;
    }
    case State::kDot: {
      const auto byte = static_cast<unsigned char>(*p);
      if (!isDigit(byte)) return fail(byte, kAfterDecimalPoint);
      state = State::kFraction;
      ++p;
      break;
    }
    case State::kFraction: {
      p = skipDigits(p, end);
      if (p == end) break;
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == 'e' || byte == 'E') {
        state = State::kExponentMark;
        ++p;
      } else {
        state = State::kAfterValue;
      }
      break;
    }
    case State::kExponentMark:
    case State::kExponentSign: {
      const auto byte = static_cast<unsigned char>(*p);
      if ((byte == '+' || byte == '-') && state == State::kExponentMark) {
        state = State::kExponentSign;
      } else if (isDigit(byte)) {
        state = State::kExponent;
      } else {
        return fail(byte, kInExponent);
      }
      ++p;
      break;
    }
    case State::kExponent:
      p = skipDigits(p, end);
      if (p != end) state = State::kAfterValue;
      break;
    case State::kLiteral: {
      const auto byte = static_cast<unsigned char>(*p);
      const std::string_view word = kLiterals[literal_];
      if (byte != static_cast<unsigned char>(word[matched_])) {
        return fail(byte, literalContext(literal_, matched_));
      }
      if (++matched_ == word.size()) state = State::kAfterValue;
      ++p;
      break;
    }
    }
  }
  pos_ = offset(p);
  state_ = state;
  string_is_key_ = string_is_key;
  return Status::kNeedMore;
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
    case State::kExponent: return complete(pos_);
    default: break;
    }
  }
  return failEof("unexpected EOF");
}

}  // namespace json
