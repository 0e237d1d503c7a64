// Reads arbitrary bytes as an HTTP/1.x status line (its line end removed), and a status code
// drawn from it as an HTTP/2 response's, and checks, beyond the absence of crashes:
// - the status text of the line is what follows its first word and the spaces after it, exactly
//   as sent: a piece of the line's end that does not begin with a space; empty when the line has
//   no space or nothing but spaces after its first word;
// - the status text of a code is the code in decimal, one space and the code's reason phrase; a
//   phrase exists exactly for the registered codes, is printable ASCII without blanks at its ends,
//   and for the six codes with a phrase of their own it is that phrase.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "net/status_text.h"

namespace {

// The codes that have a reason phrase, as ranges.
struct CodeRange {
  int first, last;
};
constexpr CodeRange kPhrased[] = {
    {100, 103}, {200, 208}, {226, 226}, {300, 305}, {307, 308}, {400, 418},
    {421, 426}, {428, 429}, {431, 431}, {451, 451}, {500, 508}, {510, 511},
};

struct OwnPhrase {
  int code;
  std::string_view phrase;
};
constexpr OwnPhrase kOwnPhrases[] = {
    {413, "Request Entity Too Large"},
    {414, "Request URI Too Long"},
    {416, "Requested Range Not Satisfiable"},
    {418, "I'm a teapot"},
    {422, "Unprocessable Entity"},
    {510, "Not Extended"},
};

bool isPhrased(int code) {
  for (const CodeRange& range : kPhrased) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

void checkLine(std::string_view line) {
  const std::string text = net::statusTextOfLine(line);
  const std::size_t first_space = line.find(' ');
  if (first_space == std::string_view::npos) {
    fuzz::check(text.empty(), "a line without a space has no status text");
    return;
  }
  fuzz::check(line.ends_with(text), "the status text is the end of the line, as sent");
  const std::string_view before = line.substr(0, line.size() - text.size());
  fuzz::check(before.substr(0, first_space) == line.substr(0, first_space) &&
                  before.find_first_not_of(' ', first_space) == std::string_view::npos,
              "only the first word and the spaces after it come before the status text");
  fuzz::check(!text.starts_with(' '), "the status text does not begin with a space");
}

void checkCode(int code) {
  const std::string text = net::statusTextOfCode(code);
  const std::string_view phrase = net::reasonPhrase(code);
  fuzz::check(text == std::to_string(code) + " " + std::string(phrase),
              "the code, one space and the phrase");
  fuzz::check(phrase.empty() != isPhrased(code), "a phrase exactly for the registered codes");
  if (phrase.empty()) return;
  fuzz::check(fuzz::hasNoControlByte(phrase) && phrase.front() != ' ' && phrase.back() != ' ',
              "the phrase is printable, without blanks at its ends");
  for (const char c : phrase) fuzz::check(static_cast<unsigned char>(c) < 0x80, "ASCII phrase");
  for (const OwnPhrase& own : kOwnPhrases) {
    if (own.code == code) fuzz::check(phrase == own.phrase, "the code's own phrase");
  }
}

// The code that the line's status text begins with, else one made of the input's first bytes.
int codeOf(std::string_view line) {
  const std::string text = net::statusTextOfLine(line);
  int code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error == std::errc() && end != text.data()) return code;
  std::int32_t raw = 0;
  if (!line.empty()) std::memcpy(&raw, line.data(), std::min(line.size(), sizeof raw));
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = fuzz::textOf(data, size);
  checkLine(line);
  checkCode(codeOf(line));
  return 0;
}
