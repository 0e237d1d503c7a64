// Which field a member fills: a record's JSON names matched against a member's key, exactly or
// under the case rule (base/case_rule.h), by length first. For any enum of fields whose value-
// initialized member, Field{}, stands for no field.
#ifndef ISSUE_REPORT_GITHUB_FIELD_NAMES_H_
#define ISSUE_REPORT_GITHUB_FIELD_NAMES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "base/case_rule.h"

namespace github {

inline constexpr std::size_t kNameRoom = 16;  // longer than any name

// A JSON name and the field it fills.
template <typename Field>
struct FieldName {
  constexpr FieldName(std::string_view name, Field filled) : json_name(name), field(filled) {
    for (std::size_t i = 0; i < name.size(); ++i) lower.at(i) = base::lowerAscii(name[i]);
  }

  std::string_view json_name;
  Field field;
  std::array<char, kNameRoom> lower{};  // the name with its letters in lower case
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

// Returns the bytes at p as one word, for testing their top bits together.
template <typename Word>
Word wordAt(const char* p) {
  Word word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Returns whether every byte of `text` is ASCII, a word at a time: the last word of a text longer
// than one overlaps the one before it, as the two halves of a shorter one overlap.
inline bool isAsciiText(std::string_view text) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::uint64_t bits = 0;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) bits |= wordAt<std::uint64_t>(p + at);
    bits |= wordAt<std::uint64_t>(p + n - 8);
  } else if (n >= 4) {
    bits = wordAt<std::uint32_t>(p) | wordAt<std::uint32_t>(p + n - 4);
  } else {
    for (std::size_t at = 0; at < n; ++at) bits |= static_cast<unsigned char>(p[at]);
  }
  return (bits & kTopBits) == 0;
}

// Returns whether `key`, of ASCII bytes, equals under the case rule a name of its length whose
// letters in lower case are `lower`: whether it is `lower` once its own letters are lower case.
inline bool equalsInLowerCase(std::string_view key, const std::array<char, kNameRoom>& lower) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (base::lowerAscii(key[i]) != lower[i]) return false;
  }
  return true;
}

// The same as fieldNamed for a key of ASCII bytes, which can only match a name of its own
// length: under the case rule each letter of a name matches one ASCII byte. Such a key matches
// one name at the most (distinctUnderCase), which is then also any name it equals exactly.
template <typename Field, std::size_t N>
Field asciiFieldNamed(std::string_view key, const FieldSet<Field, N>& fields) {
  if (key.size() >= fields.by_length.size()) return Field{};
  for (unsigned c = fields.by_length[key.size()]; c != 0; c &= c - 1) {
    const FieldName<Field>& f = fields.names[static_cast<std::size_t>(__builtin_ctz(c))];
    if (equalsInLowerCase(key, f.lower)) return f.field;
  }
  return Field{};
}

}  // namespace field_names

// Returns the field of `fields` that a member named `key` fills: the one whose JSON name is `key`
// exactly, else the first equal to it under the case rule; Field{} when there is none.
template <typename Field, std::size_t N>
Field fieldNamed(std::string_view key, const FieldSet<Field, N>& fields) {
  if (field_names::isAsciiText(key)) return field_names::asciiFieldNamed(key, fields);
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

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_FIELD_NAMES_H_
