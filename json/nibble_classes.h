// The byte classes that the vector levels with a byte shuffle find by two table lookups: a byte's
// classes are the AND of the entry for its low half and the entry for its high half. The tables
// are computed here from json/syntax.h: one pair for the structural index's classes (punctuation,
// white space, control bytes, quote, backslash), one for the bytes that may follow a backslash.
#ifndef ISSUE_REPORT_JSON_NIBBLE_CLASSES_H_
#define ISSUE_REPORT_JSON_NIBBLE_CLASSES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/syntax.h"

namespace json::nibble_classes {

// Each group is one class bit (bit i for group i). A group's bytes must be all the pairs of the
// low and high halves they have, so that the AND of the two lookups finds exactly them.
inline constexpr std::array<std::string_view, 5> kGroups = {",", ":", "[]{}", " ", "\t\n\r"};

struct Tables {
  std::array<char, 16> low{};
  std::array<char, 16> high{};
};

constexpr std::uint8_t classesOf(const Tables& tables, unsigned char byte) {
  return static_cast<std::uint8_t>(static_cast<unsigned char>(tables.low[byte & 0xFU]) &
                                   static_cast<unsigned char>(tables.high[byte >> 4U]));
}

// Three classes of single bytes take the top bits, so that a byte mask takes each at once, after
// the classes are shifted up by the bits above it: the bytes below 0x20, which no string may hold
// as they are (every byte whose high half is 0 or 1: tab, line feed and carriage return have this
// class besides their group's), the quote and the backslash. Each class is a bit of its own.
inline constexpr std::uint8_t kControl = 0x80;
inline constexpr std::uint8_t kQuote = 0x40;
inline constexpr std::uint8_t kBackslash = 0x20;
inline constexpr std::uint8_t kSingles = kControl | kQuote | kBackslash;
static_assert(kGroups.size() <= 5, "the groups' bits lie below the single bytes' classes");

constexpr Tables tablesOf() {
  Tables tables;
  const auto add = [&tables](std::size_t low, std::size_t high, std::uint8_t bit) {
    tables.low[low] = static_cast<char>(static_cast<unsigned char>(tables.low[low]) | bit);
    tables.high[high] = static_cast<char>(static_cast<unsigned char>(tables.high[high]) | bit);
  };
  for (std::size_t low = 0; low < 16; ++low) add(low, 0, kControl), add(low, 1, kControl);
  add(syntax::byteOf('"') & 0xFU, syntax::byteOf('"') >> 4U, kQuote);
  add(syntax::byteOf('\\') & 0xFU, syntax::byteOf('\\') >> 4U, kBackslash);
  for (std::size_t bit = 0; bit < kGroups.size(); ++bit) {
    for (const char c : kGroups[bit]) {
      const auto byte = static_cast<unsigned char>(c);
      tables.low[byte & 0xFU] = static_cast<char>(tables.low[byte & 0xFU] | (1 << bit));
      tables.high[byte >> 4U] = static_cast<char>(tables.high[byte >> 4U] | (1 << bit));
    }
  }
  return tables;
}

inline constexpr Tables kTables = tablesOf();

// Returns the class bits of the groups whose bytes are all in `bytes`.
constexpr std::uint8_t classesWithin(std::string_view bytes) {
  std::uint8_t classes = 0;
  for (std::size_t bit = 0; bit < kGroups.size(); ++bit) {
    bool within = true;
    for (const char c : kGroups[bit]) within = within && bytes.find(c) != std::string_view::npos;
    if (within) classes = static_cast<std::uint8_t>(classes | (1U << bit));
  }
  return classes;
}

inline constexpr std::uint8_t kPunctuation = classesWithin(syntax::kPunctuation);
inline constexpr std::uint8_t kWhitespace = classesWithin(syntax::kWhitespace);

// Whether the lookups give every byte exactly its classes: the control class to the bytes below
// 0x20, the quote's and the backslash's to those alone, and besides them the punctuation's for
// punctuation, the white space's for white space, none for any other byte.
consteval bool tablesAreExact() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::uint8_t want = syntax::isPunctuation(c)  ? kPunctuation
                              : syntax::isWhitespace(c) ? kWhitespace
                                                        : 0;
    const std::uint8_t all = classesOf(kTables, static_cast<unsigned char>(byte));
    if (((all & kControl) != 0) != (byte < 0x20)) return false;
    if (((all & kQuote) != 0) != (c == '"')) return false;
    if (((all & kBackslash) != 0) != (c == '\\')) return false;
    const auto got = static_cast<std::uint8_t>(all & ~kSingles);
    const bool one_group = (got & (got - 1)) == 0;
    if ((got != 0) != (want != 0) || (got & ~want) != 0 || !one_group) return false;
  }
  return true;
}
static_assert(tablesAreExact(), "each group must be whole halves, and the groups cover the bytes");

// The tables that find the bytes that may follow a backslash. The letter of a Unicode escape has
// the class bit kUnicodeClass of its own, the sign bit, so that a byte mask picks it out at once;
// the escape letters of json/syntax.h have one of the bits below it for each high half they
// have, whose low halves are those of the letters with that high half, so that the AND of the two
// lookups is exact by construction.
inline constexpr std::uint8_t kUnicodeClass = 0x80;

constexpr Tables escapeTables() {
  Tables tables;
  const auto add = [&tables](unsigned byte, unsigned bit) {
    const auto with_bit = [bit](char entry) {
      return static_cast<char>(static_cast<unsigned char>(entry) | bit);
    };
    tables.high[byte >> 4U] = with_bit(tables.high[byte >> 4U]);
    tables.low[byte & 0xFU] = with_bit(tables.low[byte & 0xFU]);
  };
  std::array<unsigned, 16> bit_of_high{};  // 0: no bit yet
  unsigned next_bit = 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (!syntax::isEscapeLetter(static_cast<char>(byte))) continue;
    if (bit_of_high[byte >> 4U] == 0) bit_of_high[byte >> 4U] = next_bit, next_bit <<= 1U;
    add(byte, bit_of_high[byte >> 4U]);
  }
  add(syntax::byteOf(syntax::kUnicodeEscape), kUnicodeClass);
  return tables;
}

inline constexpr Tables kEscapeTables = escapeTables();

// Whether the escape tables give a class exactly to the bytes that begin an escape, the bit
// kUnicodeClass to that of a Unicode escape alone, and whether the letters' high halves left
// that bit free.
consteval bool escapeTablesAreExact() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::uint8_t got = classesOf(kEscapeTables, static_cast<unsigned char>(byte));
    if ((got != 0) != (syntax::escapeLength(c) != 0)) return false;
    if (((got & kUnicodeClass) != 0) != (c == syntax::kUnicodeEscape)) return false;
  }
  return true;
}
static_assert(escapeTablesAreExact(),
              "the escape letters need one class bit a high half, below 0x80");

}  // namespace json::nibble_classes

#endif  // ISSUE_REPORT_JSON_NIBBLE_CLASSES_H_
