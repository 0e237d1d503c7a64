// Which field a member fills: a record's JSON names matched against a member's key, exactly or
// under the case rule (base/case_rule.h), by length first. For any enum of fields whose value-
// initialized member, Field{}, stands for no field.
#ifndef ISSUE_REPORT_GITHUB_FIELD_NAMES_H_
#define ISSUE_REPORT_GITHUB_FIELD_NAMES_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/case_rule.h"

namespace github {

inline constexpr std::size_t kNameRoom = 16;  // longer than any name

namespace field_names {

// A text of 1 to kNameRoom - 1 bytes as two words that together hold every byte of it, so that
// two texts of one length are equal exactly when their words are: from 8 bytes on the first 8
// and the last 8 (which overlap below 16), from 4 the first 4 and the last 4, and below 4 the
// first, the middle and the last byte in one word.
struct Words {
  std::uint64_t first;
  std::uint64_t last;
  friend constexpr bool operator==(const Words&, const Words&) = default;
};

// Returns the `size` bytes at p (1, 4 or 8) as one little-endian word: at run time one load.
constexpr std::uint64_t wordAt(const char* p, std::size_t size) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t word = 0;
  if (!std::is_constant_evaluated()) {
    if (size == 8) {
      std::memcpy(&word, p, 8);
    } else if (size == 4) {
      std::uint32_t half = 0;
      std::memcpy(&half, p, 4);
      word = half;
    } else {
      word = static_cast<unsigned char>(p[0]);
    }
    return word;
  }
  for (std::size_t i = 0; i < size; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

constexpr Words wordsOf(const char* p, std::size_t n) {
  if (n >= 8) return {wordAt(p, 8), wordAt(p + n - 8, 8)};
  if (n >= 4) return {wordAt(p, 4), wordAt(p + n - 4, 4)};
  return {wordAt(p, 1) | wordAt(p + n / 2, 1) << 8U | wordAt(p + n - 1, 1) << 16U, 0};
}

inline constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Returns `word`, of ASCII bytes, with each upper-case letter in lower case, all bytes at once:
// a byte's top bit is set by adding 0x80 - 'A' exactly when it is 'A' or above, and by adding
// 0x80 - 'Z' - 1 exactly when it is above 'Z' (no sum carries into the next byte).
constexpr std::uint64_t lowerAsciiWord(std::uint64_t word) {
  const std::uint64_t from_a = word + (0x80 - 'A') * kOnes;
  const std::uint64_t beyond_z = word + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = from_a & ~beyond_z & kTopBits;
  return word | upper >> 2U;  // 0x80 >> 2 is the bit that makes a letter lower case
}

static_assert(
    [] {
      for (unsigned byte = 0; byte < 0x80; ++byte) {
        const auto lowered = static_cast<unsigned char>(base::lowerAscii(static_cast<char>(byte)));
        if (lowerAsciiWord(byte * kOnes) != lowered * kOnes) return false;
      }
      return true;
    }(),
    "the word at a time lower case is base::lowerAscii's");

}  // namespace field_names

// A JSON name and the field it fills.
template <typename Field>
struct FieldName {
  constexpr FieldName(std::string_view name, Field filled) : json_name(name), field(filled) {
    for (std::size_t i = 0; i < name.size(); ++i) lower.at(i) = base::lowerAscii(name[i]);
    lower_words = field_names::wordsOf(lower.data(), name.size());
  }

  std::string_view json_name;
  Field field;
  std::array<char, kNameRoom> lower{};  // the name with its letters in lower case
  field_names::Words lower_words{};     // the same as words
};

// Whether no two names of `fields` are equal under the case rule (for ASCII names: the same
// letters in any case), so that a key of ASCII bytes can match one name at the most.
template <typename Field, std::size_t N>
consteval bool distinctUnderCase(const FieldName<Field> (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (fields[i].json_name.size() == fields[j].json_name.size() &&
          fields[i].lower == fields[j].lower) {
        return false;
      }
    }
  }
  return true;
}

// The fields of one record in declaration order, and for each length of name the fields whose
// names have it (bit i for names[i]).
template <typename Field, std::size_t N>
struct FieldSet {
  static constexpr std::size_t kLengths = kNameRoom;
  static_assert(N <= 8);

  constexpr explicit FieldSet(const FieldName<Field> (&fields)[N]) : names(fields) {
    for (std::size_t i = 0; i < N; ++i) {
      by_length.at(names[i].json_name.size()) |= static_cast<std::uint8_t>(1U << i);
    }
  }

  std::span<const FieldName<Field>, N> names;
  std::array<std::uint8_t, kLengths> by_length{};
};

namespace field_names {

// Returns whether every byte of `text`, longer than the words hold, is ASCII, eight at a time:
// the last eight overlap the ones before them.
inline bool isLongAsciiText(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::uint64_t bits = wordAt(p + n - 8, 8);
  for (std::size_t at = 0; at + 8 < n; at += 8) bits |= wordAt(p + at, 8);
  return (bits & kTopBits) == 0;
}

// The same as fieldNamed for a key of ASCII bytes, as `lower`, its words in lower case, of
// length n: it can only match a name of its own length, since under the case rule each letter
// of a name matches one ASCII byte. Such a key matches one name at the most
// (distinctUnderCase), which is then also any name it equals exactly.
template <typename Field, std::size_t N>
Field asciiFieldNamed(const Words& lower, std::size_t n, const FieldSet<Field, N>& fields) {
  for (unsigned c = fields.by_length[n]; c != 0; c &= c - 1) {
    const FieldName<Field>& f = fields.names[static_cast<std::size_t>(__builtin_ctz(c))];
    if (f.lower_words == lower) return f.field;
  }
  return Field{};
}

// The same as fieldNamed for a key that holds bytes above 0x7F. Out of line: keys of ASCII bytes
// are the rule.
template <typename Field, std::size_t N>
[[gnu::noinline]] Field foldedFieldNamed(std::string_view key, const FieldSet<Field, N>& fields) {
  for (const FieldName<Field>& f : fields.names) {
    if (f.json_name == key) return f.field;
  }
  // A letter of a name matches one to three bytes of the key.
  for (const FieldName<Field>& f : fields.names) {
    const bool may_match = key.size() >= f.json_name.size() &&
                           key.size() <= 3 * f.json_name.size() &&
                           base::mayBeginFold(key.front(), f.json_name.front());
    if (may_match && base::equalFold(key, f.json_name)) return f.field;
  }
  return Field{};
}

}  // namespace field_names

// Returns the field of `fields` that a member named `key` fills: the one whose JSON name is `key`
// exactly, else the first equal to it under the case rule; Field{} when there is none.
template <typename Field, std::size_t N>
Field fieldNamed(std::string_view key, const FieldSet<Field, N>& fields) {
  const std::size_t n = key.size();
  if (n - 1 < kNameRoom - 1) {  // 1 to kNameRoom - 1 bytes, the lengths a name may have
    const field_names::Words words = field_names::wordsOf(key.data(), n);
    if (((words.first | words.last) & field_names::kTopBits) == 0) {
      const field_names::Words lower = {field_names::lowerAsciiWord(words.first),
                                        field_names::lowerAsciiWord(words.last)};
      return field_names::asciiFieldNamed(lower, n, fields);
    }
  } else if (n == 0 || field_names::isLongAsciiText(key)) {
    return Field{};  // longer than any name, or empty
  }
  return field_names::foldedFieldNamed(key, fields);
}

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_FIELD_NAMES_H_
