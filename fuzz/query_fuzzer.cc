// Decodes arbitrary bytes as a URL query component and checks, beyond the absence of crashes:
// - the outcome is a failure exactly when some "%" lacks two hexadecimal digits after it, and the
//   failure's message quotes the leftmost such "%" with up to two bytes after it;
// - a success is as long as the input minus two bytes per escape, and holds the input's bytes with
//   each escape made its byte and each "+" a space; an input with neither "%" nor "+" comes back
//   unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/quote.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "github/query.h"

namespace {

// Returns where the leftmost "%" without two hexadecimal digits after it stands, or npos.
std::size_t firstBadEscape(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') continue;
    if (at + 2 >= text.size() || !fuzz::isHex(text[at + 1]) || !fuzz::isHex(text[at + 2])) {
      return at;
    }
    at += 2;
  }
  return std::string_view::npos;
}

// The decoding of a text whose escapes are all well formed, byte by byte.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%') {
      out += static_cast<char>(fuzz::hexValue(text[at + 1]) << 4U | fuzz::hexValue(text[at + 2]));
      at += 2;
    } else {
      out += text[at] == '+' ? ' ' : text[at];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  const base::Result<std::string> got = github::decodeQueryComponent(text);
  const std::size_t bad = firstBadEscape(text);
  if (!got) {
    fuzz::check(!got.error().message.empty(), "a failure has a message");
    fuzz::check(bad != std::string_view::npos, "only a malformed escape fails");
    fuzz::check(got.error().message == "invalid URL escape " + base::quote(text.substr(bad, 3)),
                "the message quotes the leftmost malformed escape");
    return 0;
  }
  fuzz::check(bad == std::string_view::npos, "a malformed escape fails");
  const std::size_t escapes = fuzz::countOf(text, "%");
  fuzz::check(got->size() == text.size() - 2 * escapes, "two bytes fewer per escape");
  fuzz::check(*got == decoded(text), "each escape gives its byte and each plus sign a space");
  if (text.find_first_of("%+") == std::string_view::npos) {
    fuzz::check(*got == text, "a text without escapes and plus signs stays as it is");
  }
  return 0;
}
