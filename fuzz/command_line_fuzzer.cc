// Splits arbitrary bytes, taken as UTF-16 code units (little-endian pairs; an odd last byte is
// dropped), as a Windows command line, and compares the words with a second splitter written
// here over whole code points. Checks, beyond the absence of crashes:
// - the words are the second splitter's: backslashes count only before a double quote, 2n of
//   them give n and leave the quote to open or close a run, 2n+1 give n and a literal quote, ""
//   closing a run gives one quote, spaces and tabs separate words outside runs only;
// - every word is valid UTF-8 and holds a NUL only when the command line does;
// - an empty command line gives the program's path alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "platform/args.h"

namespace {

constexpr std::string_view kProgramPath = R"(C:\Program Files\issue-report\issue-report.exe)";

std::u16string unitsOf(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8U));
  }
  return units;
}

// The code points of UTF-16 text: a surrogate pair gives one, an unpaired surrogate U+FFFD.
std::u32string codePointsOf(std::u16string_view units) {
  std::u32string points;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10U) + (units[i + 1] - 0xDC00U));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      points.push_back(0xFFFD);
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

std::string utf8Of(std::u32string_view points) {
  std::string out;
  for (const char32_t c : points) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6U);
      out += static_cast<char>(0x80 | (c & 0x3FU));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12U);
      out += static_cast<char>(0x80 | (c >> 6U & 0x3FU));
      out += static_cast<char>(0x80 | (c & 0x3FU));
    } else {
      out += static_cast<char>(0xF0 | c >> 18U);
      out += static_cast<char>(0x80 | (c >> 12U & 0x3FU));
      out += static_cast<char>(0x80 | (c >> 6U & 0x3FU));
      out += static_cast<char>(0x80 | (c & 0x3FU));
    }
  }
  return out;
}

// The second splitter, over code points. A word exists from its first character, quote or
// backslash on, even when it stays empty ("" between separators).
class PointSplitter {
 public:
  explicit PointSplitter(std::u32string_view line) : line_(line) {}

  std::vector<std::string> words() && {
    while (i_ < line_.size()) {
      const char32_t c = line_[i_];
      if (!quoted_ && (c == U' ' || c == U'\t')) {
        endWord();
        ++i_;
        continue;
      }
      started_ = true;
      if (c == U'\\') {
        backslashes();
      } else if (c == U'"') {
        quote();
      } else {
        word_ += c;
        ++i_;
      }
    }
    endWord();
    return std::move(words_);
  }

 private:
  bool at(std::size_t i, char32_t c) const { return i < line_.size() && line_[i] == c; }

  void endWord() {
    if (started_) words_.push_back(utf8Of(word_));
    word_.clear();
    started_ = false;
  }

  // A run of backslashes: halved before a double quote, which an odd one makes literal.
  void backslashes() {
    std::size_t run = 0;
    while (at(i_ + run, U'\\')) ++run;
    const bool before_quote = at(i_ + run, U'"');
    word_.append(before_quote ? run / 2 : run, U'\\');
    i_ += run;
    if (before_quote && run % 2 == 1) {
      word_ += U'"';
      ++i_;
    }
  }

  // A double quote that opens or closes a run; "" inside a run gives one and closes it.
  void quote() {
    if (quoted_ && at(i_ + 1, U'"')) {
      word_ += U'"';
      i_ += 2;
      quoted_ = false;
      return;
    }
    quoted_ = !quoted_;
    ++i_;
  }

  std::u32string_view line_;
  std::size_t i_ = 0;
  bool quoted_ = false;
  bool started_ = false;
  std::u32string word_;
  std::vector<std::string> words_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string units = unitsOf(data, size);
  const std::vector<std::string> words = platform::splitCommandLine(units, kProgramPath);
  if (units.empty()) {
    fuzz::check(words == std::vector<std::string>{std::string(kProgramPath)},
                "an empty command line gives the program's path alone");
    return 0;
  }
  const bool has_nul = units.find(u'\0') != std::u16string::npos;
  for (const std::string& word : words) {
    fuzz::check(utf8::isValid(word), "every word is valid UTF-8");
    fuzz::check(has_nul || word.find('\0') == std::string::npos,
                "a word holds a NUL only when the command line does");
  }
  fuzz::check(words == PointSplitter(codePointsOf(units)).words(),
              "the words follow the splitting rules");
  return 0;
}
