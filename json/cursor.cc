#include "json/cursor.h"

#include "json/reader.h"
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

Cursor::Cursor(Reader& reader) : reader_(reader) { refresh(0); }

void Cursor::refresh(std::size_t at) {
  const std::string_view held = reader_.held();
  begin_ = held.data();
  origin_ = reader_.origin();
  p_ = begin_ + (at - origin_);
  end_ = begin_ + held.size();
  // Before a top-level value is whole nothing is settled, and what was settled may have been
  // dropped already: an offset before the bytes held settles none of them.
  const std::size_t settled = reader_.settled();
  settled_ = begin_ + (settled > origin_ ? settled - origin_ : 0);
}

std::size_t Cursor::offsetOf(const char* p) const {
  return origin_ + static_cast<std::size_t>(p - begin_);
}

bool Cursor::fetch(std::size_t keep_at) {
  const std::size_t at = offsetOf(p_);
  if (stopped_ || !reader_.more(begin_ + (keep_at - origin_))) {
    // The value stays unread from here, and the bytes may have moved: the cursor holds none.
    stopped_ = true;
    begin_ = p_ = end_ = settled_ = nullptr;
    return false;
  }
  refresh(at);
  return true;
}

bool Cursor::awaitMore(std::size_t keep_at) {
  for (;;) {
    if (!fetch(keep_at == kKeepFromHere ? offsetOf(p_) : keep_at)) return false;
    skipWhitespace();
    if (p_ < settled_) return true;
  }
}

bool Cursor::isClosed(std::size_t container) const {
  const Containers& all = reader_.containers();
  return container < all.size() && all[container].length != kStillOpen;
}

bool Cursor::awaitContainer() {
  while (!isClosed(container_)) {
    if (!fetch(offsetOf(p_))) return false;
  }
  return true;
}

Kind Cursor::peek() {
  if (!awaitToken()) return Kind::kNull;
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

std::string_view Cursor::string() {
  if (!awaitToken()) return {};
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
  if (!awaitToken()) return;
  const char* const body = p_ + 1;
  std::size_t length = 0;
  // Taken as well formed where the index checked where the string begins; the closing quote
  // tells whether it checked as far, else the text is written again, decoded.
  const bool well_formed = reader_.isWellFormedUtf8(offsetOf(body), offsetOf(body));
  const char* quote = unescapeString(body, end_, scratch, length, kScratchLimit, well_formed);
  if (well_formed && quote != nullptr &&
      !reader_.isWellFormedUtf8(offsetOf(body), offsetOf(quote))) {
    quote = unescapeString(body, end_, scratch, length, kScratchLimit);
  }
  if (quote != nullptr) {
    out.assign(scratch.data(), length);
    p_ = quote + 1;
    return;
  }
  skipString();
  unescapeInto({body, static_cast<std::size_t>(p_ - 1 - body)}, out);
}

void Cursor::skipScalar() { p_ = simd::findScalarEnd(p_, end_); }

std::string_view Cursor::number() {
  if (!awaitToken()) return {};
  const char* begin = p_;
  skipScalar();
  return {begin, static_cast<std::size_t>(p_ - begin)};
}

// A container is skipped whole by its length where the scanner could record it; else byte by
// byte, counting the containers inside.
void Cursor::skipContainer() {
  const Container container = reader_.containers()[container_];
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

void Cursor::skipValue() {
  if (!awaitToken()) return;
  switch (*p_) {
  case '"': skipString(); break;
  case '{':
  case '[':
    if (awaitContainer()) skipContainer();
    break;
  default: skipScalar(); break;
  }
}

bool Cursor::nextMemberByBytes(std::string_view& key, bool& escaped) {
  if (!awaitToken()) return false;
  if (*p_ == '}') {
    ++p_;
    return false;
  }
  if (*p_ == ',') {
    ++p_;
    if (!awaitToken()) return false;
  }
  const char* const begin = p_ + 1;
  const char* const stop = simd::findQuoteOrBackslash(begin, end_);
  escaped = *stop == '\\';
  if (escaped) {
    skipString();
  } else {
    p_ = stop + 1;
  }
  const auto key_size = static_cast<std::size_t>(p_ - 1 - begin);
  if (p_ < settled_ && *p_ == ':') {  // the colon right after the key, validated already
    key = {begin, key_size};
    ++p_;
    return true;
  }
  // The colon may not have been validated yet: the key is kept while more is read, and found
  // again by its offset where it moved with the rest.
  const std::size_t key_at = offsetOf(begin);
  if (!awaitToken(key_at)) return false;
  key = {begin_ + (key_at - origin_), key_size};
  ++p_;  // the colon
  return true;
}

bool Cursor::nextElement() {
  if (!awaitToken()) return false;
  if (*p_ == ']') {
    ++p_;
    return false;
  }
  if (*p_ == ',') ++p_;
  return true;
}

}  // namespace json
