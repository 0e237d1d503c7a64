// What the fuzz targets share: checking a property, the input as text, and numbers drawn from it.
#ifndef ISSUE_REPORT_FUZZ_CHECK_H_
#define ISSUE_REPORT_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Ends the process (a finding for libFuzzer, a failed test for the replay) when `holds` is false,
// naming the violated property.
inline void check(bool holds, std::string_view property) {
  if (holds) return;
  (void)std::fprintf(stderr, "fuzz: violated: %.*s\n", static_cast<int>(property.size()),
                     property.data());
  __builtin_trap();
}

// Returns the input bytes as text.
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// FNV-1a over the input: numbers that every byte of it changes, for choices the bytes do not
// spell out (a chunk size, the write that fails).
inline std::uint64_t hashOf(std::string_view input) {
  std::uint64_t hash = 14695981039346656037U;
  for (const char byte : input) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211U;
  }
  return hash;
}

// Returns the pieces of `input` between the separator bytes, at most `count`: the last piece
// takes the rest, separators included. Missing pieces are empty.
inline std::vector<std::string_view> splitInput(std::string_view input, char separator,
                                                std::size_t count) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < count) {
    const std::size_t end = input.find(separator);
    if (end == std::string_view::npos) break;
    pieces.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  pieces.push_back(input);
  pieces.resize(count);
  return pieces;
}

// Returns whether `text` holds no byte below 0x20 and no 0x7F.
inline bool hasNoControlByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// Returns how often `needle` (not empty) occurs in `text`, without overlaps.
inline std::size_t countOf(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Returns whether c is an ASCII hexadecimal digit (either case).
constexpr bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns the value of a hexadecimal digit.
constexpr unsigned hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Returns `text` with every "%" and two hexadecimal digits replaced by that byte; every other
// byte, a "%" without its two digits included, stays.
inline std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size() && isHex(text[at + 1]) && isHex(text[at + 2])) {
      out.push_back(static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])));
      at += 2;
    } else {
      out.push_back(text[at]);
    }
  }
  return out;
}

}  // namespace fuzz

#endif  // ISSUE_REPORT_FUZZ_CHECK_H_
