#include "platform/utf16.h"

#include "base/utf8.h"

namespace platform {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t rune) {
  if (rune < 0x10000) {
    out.push_back(static_cast<char16_t>(rune));
  } else {
    const char32_t above = rune - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (above >> 10U)));
    out.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FFU)));
  }
}

// Returns whether `text` is the start of a well-formed character, short of its end. Such a start
// decodes whole once continuation bytes complete it; of the bytes after the first, the lead byte
// limits only the second, to a range that holds 0x80 or 0xA0.
bool isCutShort(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  for (const char second : {'\x80', '\xA0'}) {
    std::string completed(text);
    if (completed.size() == 1) completed.push_back(second);
    completed.append(3, '\x80');
    const utf8::Step step = utf8::decode(completed, 0);
    if (step.valid && step.size > text.size()) return true;
  }
  return false;
}

}  // namespace

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600.
      utf8::append(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10U) + (text[i + 1] - 0xDC00U));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      // Only this unit is consumed; the next one is examined afresh and may start a valid pair.
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, unit);
    }
  }
  return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Step step = utf8::decode(text, pos);
    pos += step.size;
    appendUtf16(out, step.rune);
  }
  return out;
}

std::size_t Utf16Pieces::next(std::string_view bytes, std::u16string& piece) {
  piece.clear();
  std::size_t taken = 0;
  if (!kept_.empty()) {
    // The kept bytes with the first of this write: at most 4 bytes, one character's longest.
    std::string joined = kept_;
    joined.append(bytes.substr(0, 4 - kept_.size()));
    if (isCutShort(joined)) {  // shorter than 4 bytes, so all of `bytes` is in it
      kept_ = std::move(joined);
      return bytes.size();
    }
    std::size_t pos = 0;
    while (pos < kept_.size()) {
      const utf8::Step step = utf8::decode(joined, pos);
      appendUtf16(piece, step.rune);
      pos += step.size;
    }
    taken = pos - kept_.size();
    kept_.clear();
  }
  // A character above the basic plane takes two units.
  while (taken < bytes.size() && piece.size() + 2 <= kMaxUnits) {
    const std::string_view rest = bytes.substr(taken);
    if (isCutShort(rest)) {
      kept_ = rest;
      return bytes.size();
    }
    const utf8::Step step = utf8::decode(bytes, taken);
    appendUtf16(piece, step.rune);
    taken += step.size;
  }
  return taken;
}

}  // namespace platform
