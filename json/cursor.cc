#include "json/cursor.h"

#include "json/simd.h"
#include "json/unescape.h"

namespace json {

std::string_view kindWord(Kind kind) {
  switch (kind) {
  case Kind::kString: return "string";
  case Kind::kNumber: return "number";
  case Kind::kBool: return "bool";
  case Kind::kNull: return "null";
  case Kind::kObject: return "object";
  case Kind::kArray: return "array";
  }
  return "value";
}

void Cursor::skipWhitespace() {
  while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
}

Kind Cursor::peek() {
  skipWhitespace();
  switch (*p_) {
  case '"': return Kind::kString;
  case '{': return Kind::kObject;
  case '[': return Kind::kArray;
  case 't':
  case 'f': return Kind::kBool;
  case 'n': return Kind::kNull;
  default: return Kind::kNumber;
  }
}

void Cursor::skipString() {
  ++p_;  // the opening quote
  for (;;) {
    p_ = simd::findQuoteOrBackslash(p_, end_);
    if (*p_ == '"') break;
    p_ += 2;  // a backslash and the byte it escapes; \u's digits hold no quote
  }
  ++p_;
}

std::string_view Cursor::string() {
  skipWhitespace();
  const char* begin = p_ + 1;
  skipString();
  return {begin, static_cast<std::size_t>(p_ - 1 - begin)};
}

// A text is written to `scratch` in one pass and copied to its place at its exact size; one longer
// than this is written straight to its place instead, so that it is never held twice.
namespace {
constexpr std::size_t kScratchLimit = std::size_t{64} * 1024;
}  // namespace

void Cursor::text(std::string& out, std::string& scratch) {
  skipWhitespace();
  const char* const body = p_ + 1;
  std::size_t length = 0;
  if (const char* quote = unescapeString(body, end_, scratch, length, kScratchLimit)) {
    out.assign(scratch.data(), length);
    p_ = quote + 1;
    return;
  }
  skipString();
  unescapeInto({body, static_cast<std::size_t>(p_ - 1 - body)}, out);
}

void Cursor::skipScalar() {
  // Numbers and literals end at whitespace or at the punctuation after them.
  while (p_ < end_) {
    switch (*p_) {
    case ',':
    case '}':
    case ']':
    case ' ':
    case '\n':
    case '\r':
    case '\t': return;
    default: ++p_;
    }
  }
}

std::string_view Cursor::number() {
  skipWhitespace();
  const char* begin = p_;
  skipScalar();
  return {begin, static_cast<std::size_t>(p_ - begin)};
}

// A container is skipped whole by its length where the scanner could record it; else byte by
// byte, counting the containers inside.
void Cursor::skipContainer() {
  const Container container = containers_[container_];
  if (container.length != 0) {
    p_ += container.length + 1;
    container_ += 1 + container.inner;
    return;
  }
  std::size_t depth = 0;
  for (;;) {
    p_ = simd::findQuoteOrBracket(p_, end_);
    switch (*p_) {
    case '"': skipString(); continue;
    case '[':
    case '{':
      ++depth;
      ++container_;
      break;
    default:
      if (--depth == 0) {
        ++p_;
        return;
      }
      break;
    }
    ++p_;
  }
}

void Cursor::skip() {
  switch (peek()) {
  case Kind::kString: skipString(); break;
  case Kind::kObject:
  case Kind::kArray: skipContainer(); break;
  default: skipScalar(); break;
  }
}

std::string_view Cursor::raw() {
  skipWhitespace();
  const char* begin = p_;
  skip();
  return {begin, static_cast<std::size_t>(p_ - begin)};
}

bool Cursor::nextMember(std::string_view& key, bool& escaped) {
  skipWhitespace();
  if (*p_ == '}') {
    ++p_;
    return false;
  }
  if (*p_ == ',') ++p_;
  skipWhitespace();
  const char* const begin = p_ + 1;
  const char* const stop = simd::findQuoteOrBackslash(begin, end_);
  escaped = *stop == '\\';
  if (escaped) {
    skipString();
  } else {
    p_ = stop + 1;
  }
  key = {begin, static_cast<std::size_t>(p_ - 1 - begin)};
  skipWhitespace();
  ++p_;  // the colon
  return true;
}

bool Cursor::nextElement() {
  skipWhitespace();
  if (*p_ == ']') {
    ++p_;
    return false;
  }
  if (*p_ == ',') ++p_;
  return true;
}

}  // namespace json
