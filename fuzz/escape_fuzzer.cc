// Escapes arbitrary bytes as the report's text content and as a link target, and an integer made
// of the first eight bytes as both; compares each result with a second escaper written here.
// Checks, beyond the absence of crashes:
// - no <, >, ", ' or + and no NUL comes out of either escaper, and every & begins a character
//   reference;
// - text content reads back as the input, with NUL as U+FFFD; an input that needs nothing comes
//   back as itself, without a copy; valid UTF-8 stays valid;
// - a link target is printable ASCII without blanks, every % begins an escape, and it reads back
//   (references, then escapes) as the input read the same way, unless its scheme was refused; its
//   scheme is then the unsafe-URL replacement, else it starts with http:, https: or mailto: in any
//   case, or it has no scheme (no colon, a slash before the first colon, or before that colon
//   something that no browser reads as a scheme: an allowed scheme written with U+017F for its s
//   passes by case folding and comes out percent-encoded);
// - an integer comes out in decimal from both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/escape/escape.h"
#include "base/utf8.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"

namespace {

constexpr std::string_view kReferences[] = {"&amp;", "&#34;", "&#39;", "&#43;", "&lt;", "&gt;"};

// The second escaper's table, byte by byte.
std::string textEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '\0': out += "\xEF\xBF\xBD"; break;
    case '"': out += "&#34;"; break;
    case '&': out += "&amp;"; break;
    case '\'': out += "&#39;"; break;
    case '+': out += "&#43;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c;
    }
  }
  return out;
}

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~").find(c) != std::string_view::npos;
}

bool isReserved(char c) {
  return std::string_view("!#$&*+,/:;=?@[]").find(c) != std::string_view::npos;
}

std::string urlNormalized(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool escape =
        c == '%' && at + 2 < text.size() && fuzz::isHex(text[at + 1]) && fuzz::isHex(text[at + 2]);
    if (isUnreserved(c) || isReserved(c) || escape) {
      out += c;
    } else {
      constexpr std::string_view kHex = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    }
  }
  return out;
}

// Returns `scheme` with each character folded to a lower-case ASCII letter: ASCII letters, U+017F
// (long s) and U+212A (Kelvin sign); a character that folds to none gives '?'.
std::string folded(std::string_view scheme) {
  std::string out;
  for (std::size_t at = 0; at < scheme.size(); ++at) {
    const char c = scheme[at];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out += static_cast<char>(c | 0x20);
    } else if (scheme.substr(at, 2) == "\xC5\xBF") {
      out += 's';
      at += 1;
    } else if (scheme.substr(at, 3) == "\xE2\x84\xAA") {
      out += 'k';
      at += 2;
    } else {
      out += '?';
    }
  }
  return out;
}

bool isAllowedScheme(std::string_view folded_scheme) {
  return folded_scheme == "http" || folded_scheme == "https" || folded_scheme == "mailto";
}

// Returns whether the link target passes: no scheme, or an allowed one under case folding.
bool passesFilter(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view scheme = text.substr(0, colon);
  return scheme.find('/') != std::string_view::npos || isAllowedScheme(folded(scheme));
}

// Returns whether a browser would read `scheme` (the part before a colon) as a URL scheme.
bool readsAsScheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return letter(scheme.front()) && std::all_of(scheme.begin(), scheme.end(), [&](char c) {
           return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
         });
}

bool isSafeLinkTarget(std::string_view url) {
  if (url == escape::kUnsafeURL) return true;
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view scheme = url.substr(0, colon);
  if (scheme.find('/') != std::string_view::npos) return true;
  std::string lower(scheme);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
  return isAllowedScheme(lower) || !readsAsScheme(scheme);
}

// Returns whether every & in `text` begins one of `references`.
template <std::size_t N>
bool ampersandsBeginReferences(std::string_view text, const std::string_view (&references)[N]) {
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (std::none_of(std::begin(references), std::end(references),
                     [&](std::string_view r) { return rest.starts_with(r); })) {
      return false;
    }
  }
  return true;
}

// Returns `text` with the six character references read back.
std::string unreferenced(std::string_view text) {
  constexpr std::string_view kCharacters = "&\"'+<>";
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    bool replaced = false;
    for (std::size_t i = 0; i < std::size(kReferences) && !replaced; ++i) {
      if (text.substr(at).starts_with(kReferences[i])) {
        out += kCharacters[i];
        at += kReferences[i].size() - 1;
        replaced = true;
      }
    }
    if (!replaced) out += text[at];
  }
  return out;
}

void checkText(std::string_view input) {
  const escape::Text escaped = escape::escapeHTMLText(input);
  const std::string_view out = escaped.view();
  fuzz::check(out.find_first_of(std::string_view("<>\"'+\0", 6)) == std::string_view::npos,
              "no <, >, \", ', + or NUL comes out of text escaping");
  fuzz::check(ampersandsBeginReferences(out, kReferences),
              "every & of text content begins a character reference");
  fuzz::check(out == textEscaped(input), "text escaping follows its table");
  std::string with_replacements;
  for (const char c : input) with_replacements += c == '\0' ? "\xEF\xBF\xBD" : std::string(1, c);
  fuzz::check(unreferenced(out) == with_replacements, "text content reads back as the input");
  const bool needs_nothing =
      input.find_first_of(std::string_view("<>\"'+&\0", 7)) == std::string_view::npos;
  fuzz::check(needs_nothing == !escaped.owns(), "a copy exactly when something was replaced");
  if (needs_nothing) fuzz::check(out.data() == input.data(), "an unchanged text is the input");
  if (utf8::isValid(input)) fuzz::check(utf8::isValid(out), "valid UTF-8 stays valid");
}

void checkLink(std::string_view input) {
  const escape::Text escaped = escape::escapeURLAttr(input);
  const std::string_view out = escaped.view();
  fuzz::check(out.find_first_of("<>\"'+") == std::string_view::npos,
              "no <, >, \", ' or + comes out of link escaping");
  for (const char c : out) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::check(byte > 0x20 && byte < 0x7F, "a link target is printable ASCII without blanks");
  }
  fuzz::check(ampersandsBeginReferences(out, {"&amp;", "&#43;"}),
              "every & of a link target begins &amp; or &#43;");
  for (std::size_t at = out.find('%'); at != std::string_view::npos; at = out.find('%', at + 1)) {
    fuzz::check(at + 2 < out.size() && fuzz::isHex(out[at + 1]) && fuzz::isHex(out[at + 2]),
                "every % of a link target begins an escape");
  }
  fuzz::check(isSafeLinkTarget(out),
              "a link target has an allowed scheme, no scheme, or is the unsafe-URL replacement");

  const std::string_view filtered = passesFilter(input) ? input : escape::kUnsafeURL;
  fuzz::check(escape::filterURL(input) == filtered,
              "the filter passes exactly the allowed schemes and texts without one");
  fuzz::check(out == textEscaped(urlNormalized(filtered)),
              "link escaping is the filter, then normalizing, then the text table");
  fuzz::check(fuzz::percentDecoded(unreferenced(out)) == fuzz::percentDecoded(filtered),
              "a link target reads back as the input");
}

void checkInteger(std::int64_t value) {
  const std::string decimal = std::to_string(value);
  fuzz::check(escape::escapeHTMLText(value).view() == decimal, "an integer as text: decimal");
  fuzz::check(escape::escapeURLAttr(value).view() == decimal, "an integer as a link: decimal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::textOf(data, size);
  checkText(input);
  checkLink(input);
  std::int64_t value = 0;
  if (size > 0) std::memcpy(&value, data, std::min(size, sizeof value));
  checkInteger(value);
  return 0;
}
