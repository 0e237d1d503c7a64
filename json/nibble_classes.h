// The byte classes that the vector levels with a byte shuffle find by two table lookups: a byte's
// classes are the AND of the entry for its low half and the entry for its high half. The tables
// are computed here from the punctuation and white space of json/syntax.h.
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

constexpr Tables tablesOf() {
  Tables tables;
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

// Whether the lookups give every byte exactly its classes: the punctuation's for punctuation, the
// white space's for white space, none for any other byte.
consteval bool tablesAreExact() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::uint8_t want = syntax::isPunctuation(c)  ? kPunctuation
                              : syntax::isWhitespace(c) ? kWhitespace
                                                        : 0;
    const std::uint8_t got = classesOf(kTables, static_cast<unsigned char>(byte));
    const bool one_group = (got & (got - 1)) == 0;
    if ((got != 0) != (want != 0) || (got & ~want) != 0 || !one_group) return false;
  }
  return true;
}
static_assert(tablesAreExact(), "each group must be whole halves, and the groups cover the bytes");

// The tables that find the bytes that may follow a backslash (json/syntax.h's escape letters and
// the letter of a Unicode escape): one class bit for each high half those bytes have, whose low
// halves are those of the bytes with that high half, so that the AND of the two lookups is exact by
// construction.
constexpr Tables escapeTables() {
  Tables tables;
  std::array<std::uint8_t, 16> bit_of_high{};  // 0: no bit yet, else the bit plus one
  std::uint8_t bits = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (syntax::escapeLength(static_cast<char>(byte)) == 0) continue;
    const unsigned high = byte >> 4U;
    if (bit_of_high[high] == 0) bit_of_high[high] = ++bits;
    const auto bit = static_cast<char>(1U << (bit_of_high[high] - 1U));
    tables.high[high] = bit;
    tables.low[byte & 0xFU] = static_cast<char>(tables.low[byte & 0xFU] | bit);
  }
  return tables;
}

inline constexpr Tables kEscapeTables = escapeTables();

// Whether the escape tables give a class exactly to the bytes that begin an escape, with at most
// eight high halves among them (one class bit each).
consteval bool escapeTablesAreExact() {
  std::array<bool, 16> highs{};
  unsigned count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool begins = syntax::escapeLength(static_cast<char>(byte)) != 0;
    if (begins && !highs[byte >> 4U]) highs[byte >> 4U] = true, ++count;
    if ((classesOf(kEscapeTables, static_cast<unsigned char>(byte)) != 0) != begins) return false;
  }
  return count <= 8;
}
static_assert(escapeTablesAreExact(), "the bytes after a backslash need one class bit a high half");

}  // namespace json::nibble_classes

#endif  // ISSUE_REPORT_JSON_NIBBLE_CLASSES_H_
