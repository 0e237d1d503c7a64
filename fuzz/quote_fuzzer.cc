// Quotes arbitrary bytes for a message and checks, beyond the absence of crashes:
// - the result starts and ends with a double quote, is valid UTF-8 and holds no control byte;
// - reading its escapes back gives the input exactly;
// - each escape is the one for its place: \x only for a control byte without a letter escape or a
//   byte that is not part of valid UTF-8, \u and \U only for characters outside ASCII that are not
//   printable, hex digits in lower case; every character written as itself is printable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/quote.h"
#include "base/utf8.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"

namespace {

constexpr std::string_view kLetterEscapes = "abfnrtv";
constexpr std::string_view kLetterBytes = "\a\b\f\n\r\t\v";

bool isLowerHex(std::string_view digits) {
  for (const char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::uint32_t hexNumber(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) value = value * 16 + fuzz::hexValue(c);
  return value;
}

// Reads the quoted text back, checking each escape against the input at the place it stands for.
class Unquoting {
 public:
  Unquoting(std::string_view quoted, std::string_view input) : quoted_(quoted), input_(input) {}

  // Returns the bytes the quoted text stands for.
  std::string run() && {
    while (pos_ < quoted_.size()) {
      if (quoted_[pos_] == '\\') {
        escape();
      } else {
        plain();
      }
    }
    return std::move(out_);
  }

 private:
  void plain() {
    const utf8::Step step = utf8::decode(quoted_, pos_);
    fuzz::check(step.valid, "the quoted text is valid UTF-8");
    fuzz::check(step.rune != '"' && step.rune != '\\', "quotes and backslashes are escaped");
    fuzz::check(base::isPrintable(step.rune), "what stands as itself is printable");
    out_.append(quoted_.substr(pos_, step.size));
    pos_ += step.size;
  }

  // Returns the `count` hex digits after the escape letter, lower case.
  std::string_view digits(std::size_t count) {
    const std::string_view hex = quoted_.substr(pos_ + 2, count);
    fuzz::check(hex.size() == count && isLowerHex(hex), "escapes carry lower-case hex digits");
    return hex;
  }

  void escape() {
    fuzz::check(pos_ + 1 < quoted_.size(), "a backslash is followed by its escape");
    const char letter = quoted_[pos_ + 1];
    if (letter == '"' || letter == '\\') {
      out_ += letter;
      pos_ += 2;
    } else if (const std::size_t i = kLetterEscapes.find(letter); i != std::string_view::npos) {
      out_ += kLetterBytes[i];
      pos_ += 2;
    } else if (letter == 'x') {
      byteEscape(static_cast<char>(hexNumber(digits(2))));
    } else if (letter == 'u' || letter == 'U') {
      runeEscape(hexNumber(digits(letter == 'u' ? 4 : 8)), letter == 'u');
    } else {
      fuzz::check(false, "only the known escapes occur");
    }
  }

  void byteEscape(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    const std::size_t at = out_.size();
    fuzz::check(at < input_.size(), "no more bytes than the input");
    if (value < 0x20 || value == 0x7F) {
      fuzz::check(kLetterBytes.find(byte) == std::string_view::npos,
                  "\\x is not used where a letter escape exists");
    } else {
      fuzz::check(value >= 0x80 && input_[at] == byte && !utf8::decode(input_, at).valid,
                  "\\x above 0x7F stands for a byte that is not part of valid UTF-8");
    }
    out_ += byte;
    pos_ += 4;
  }

  void runeEscape(std::uint32_t rune, bool short_form) {
    fuzz::check(rune >= 0x80 && rune <= 0x10FFFF && !(rune >= 0xD800 && rune <= 0xDFFF),
                "\\u and \\U stand for characters outside ASCII");
    fuzz::check(short_form == (rune <= 0xFFFF), "\\U only above U+FFFF");
    fuzz::check(!base::isPrintable(rune), "\\u and \\U only for characters that are not printable");
    utf8::append(out_, rune);
    pos_ += short_form ? 6 : 10;
  }

  std::string_view quoted_;
  std::string_view input_;
  std::size_t pos_ = 0;
  std::string out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::textOf(data, size);
  const std::string quoted = base::quote(input);
  fuzz::check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"',
              "the result starts and ends with a double quote");
  fuzz::check(utf8::isValid(quoted), "the result is valid UTF-8");
  fuzz::check(fuzz::hasNoControlByte(quoted), "the result holds no control byte");
  const std::string_view inner = std::string_view(quoted).substr(1, quoted.size() - 2);
  fuzz::check(Unquoting(inner, input).run() == input, "reading the escapes back gives the input");
  return 0;
}
