// Which field a member fills: a record's JSON names matched against a member's key, exactly or
// under the case rule (base/case_rule.h); a key of ASCII bytes by one look in a table of the
// record's names. For any enum of fields whose value-initialized member, Field{}, stands for no
// field.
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

// A text of 1 to kNameRoom - 1 bytes as two little-endian words of sixteen bytes: its bytes,
// zeros after them, and its length in the last byte. Two texts are equal exactly when their
// words are.
struct Words {
  std::uint64_t low;
  std::uint64_t high;
  friend constexpr bool operator==(const Words&, const Words&) = default;
};

inline constexpr unsigned kLengthShift = 8 * 7;  // the last byte of the high word

// Returns the eight bytes at p as one little-endian word: at run time one load.
constexpr std::uint64_t wordAt(const char* p) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t word = 0;
  if (!std::is_constant_evaluated()) {
    std::memcpy(&word, p, 8);
    return word;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

// For each length n, the words with every bit of the first n bytes set and none of the others.
inline constexpr std::array<Words, kNameRoom> kFirstBytes = [] {
  std::array<Words, kNameRoom> masks{};
  for (std::size_t n = 0; n < kNameRoom; ++n) {
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t& word = i < 8 ? masks.at(n).low : masks.at(n).high;
      word |= std::uint64_t{0xFF} << (8 * (i % 8));
    }
  }
  return masks;
}();

// Returns the words of the n bytes at p, from one read of the 16 bytes at p.
constexpr Words wordsOfSixteen(const char* p, std::size_t n) {
  const Words& keep = kFirstBytes[n];
  return {wordAt(p) & keep.low, (wordAt(p + 8) & keep.high) | std::uint64_t{n} << kLengthShift};
}

// The same where fewer than 16 bytes can be read: near the end of the bytes held, or a key
// unescaped on its own. Out of line, as it is rare.
[[gnu::noinline]] inline Words wordsOfShort(const char* p, std::size_t n) {
  std::array<char, kNameRoom> bytes{};
  std::memcpy(bytes.data(), p, n);
  return wordsOfSixteen(bytes.data(), n);
}

// Returns the words of the n bytes at p (1 to kNameRoom - 1), of which `room` can be read: where
// 16 can, two loads and a mask by the length, with no branch on it.
inline Words wordsOf(const char* p, std::size_t n, std::size_t room) {
  if (room < kNameRoom) return wordsOfShort(p, n);
  return wordsOfSixteen(p, n);
}

inline constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
// The bit in which the two cases of an ASCII letter differ.
inline constexpr std::uint8_t kCaseBit = 0x20;

// Whether the ASCII byte `c` is a letter: its other case, `c` with kCaseBit flipped, is the same
// letter under the case rule.
constexpr bool isAsciiLetter(char c) {
  return base::lowerAscii(c) == base::lowerAscii(static_cast<char>(c ^ kCaseBit));
}

// The bits of the byte `c`, in lower case, that a key's byte must share with it to match it under
// the case rule: all but kCaseBit for a letter, all for any other byte.
constexpr std::uint8_t fixedBitsOf(char c) {
  return isAsciiLetter(c) ? static_cast<std::uint8_t>(~kCaseBit) : std::uint8_t{0xFF};
}

// An ASCII key's byte matches a name's byte under the case rule exactly when the two differ in no
// fixed bit of the name's byte in lower case: for every pair of ASCII bytes.
static_assert(
    [] {
      for (unsigned key = 0; key < 0x80; ++key) {
        for (unsigned name = 0; name < 0x80; ++name) {
          const char lower = base::lowerAscii(static_cast<char>(name));
          const bool rule = base::lowerAscii(static_cast<char>(key)) == lower;
          const bool bits = ((key ^ static_cast<unsigned char>(lower)) & fixedBitsOf(lower)) == 0;
          if (rule != bits) return false;
        }
      }
      return true;
    }(),
    "the fixed bits of a name's byte are base::lowerAscii's rule");

}  // namespace field_names

// A JSON name of ASCII bytes and the field it fills.
template <typename Field>
struct FieldName {
  constexpr FieldName(std::string_view name, Field filled) : json_name(name), field(filled) {
    std::array<char, kNameRoom> fixed{};
    for (std::size_t i = 0; i < name.size(); ++i) {
      lower.at(i) = base::lowerAscii(name[i]);
      fixed.at(i) = static_cast<char>(field_names::fixedBitsOf(lower.at(i)));
    }
    lower_words = field_names::wordsOfSixteen(lower.data(), name.size());
    // The zeros after the name and its length are fixed too.
    const field_names::Words kept = field_names::kFirstBytes.at(name.size());
    fixed_bits = {field_names::wordAt(fixed.data()) | ~kept.low,
                  field_names::wordAt(fixed.data() + 8) | ~kept.high};
  }

  std::string_view json_name;
  Field field;
  std::array<char, kNameRoom> lower{};  // the name with its letters in lower case
  field_names::Words lower_words{};     // the same as words
  field_names::Words fixed_bits{};      // the bits of them a key must share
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

namespace field_names {

// A text's place in its record's table of names: the top bits of the product of its two words
// folded into one, with kCaseBit set in every byte so that both cases of a letter land alike, and
// a multiplier chosen for the record so that no two of its names share a place.
inline constexpr unsigned kPlaceBits = 4;
inline constexpr std::size_t kPlaces = std::size_t{1} << kPlaceBits;

constexpr std::size_t placeOf(const Words& words, std::uint64_t multiplier) {
  constexpr std::uint64_t kCaseBits = kCaseBit * kOnes;
  const std::uint64_t mixed = (words.low ^ words.high) | kCaseBits;
  return static_cast<std::size_t>((mixed * multiplier) >> (64 - kPlaceBits));
}

// A place in the table: a name's words in lower case, the bits of them a key must share, and
// its field; where no name is, Field{}, which then stands for whatever key lands there.
template <typename Field>
struct Place {
  Words lower{};
  Words fixed_bits{};
  Field field{};
};

// Stands where no multiplier spreads a record's names: not constexpr, so that reaching it fails
// the build.
void noMultiplierSpreadsTheNames();

}  // namespace field_names

// The fields of one record in declaration order, and the table in which a key of ASCII bytes
// finds with one look the one name it may match.
template <typename Field, std::size_t N>
struct FieldSet {
  static_assert(N <= field_names::kPlaces / 2);

  consteval explicit FieldSet(const FieldName<Field> (&fields)[N]) : names(fields) {
    // Odd multiples of the golden ratio's multiplier: the first that gives each name its place.
    for (std::uint64_t k = 1; k < 4096; k += 2) {
      const std::uint64_t candidate = 0x9E3779B97F4A7C15ULL * k;
      if (spreads(fields, candidate)) {
        multiplier = candidate;
        for (const FieldName<Field>& f : fields) {
          places.at(field_names::placeOf(f.lower_words, candidate)) = {f.lower_words, f.fixed_bits,
                                                                       f.field};
        }
        return;
      }
    }
    field_names::noMultiplierSpreadsTheNames();
  }

  std::span<const FieldName<Field>, N> names;
  std::uint64_t multiplier = 0;
  std::array<field_names::Place<Field>, field_names::kPlaces> places{};

 private:
  static consteval bool spreads(const FieldName<Field> (&fields)[N], std::uint64_t multiplier) {
    std::array<bool, field_names::kPlaces> taken{};
    for (const FieldName<Field>& f : fields) {
      bool& place = taken.at(field_names::placeOf(f.lower_words, multiplier));
      if (place) return false;
      place = true;
    }
    return true;
  }
};

namespace field_names {

// Returns whether every byte of `text`, longer than the words hold, is ASCII, eight at a time:
// the last eight overlap the ones before them.
inline bool isLongAsciiText(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::uint64_t bits = wordAt(p + n - 8);
  for (std::size_t at = 0; at + 8 < n; at += 8) bits |= wordAt(p + at);
  return (bits & kTopBits) == 0;
}

// The same as fieldNamed for a key of ASCII bytes as `words`: it can only match a name of its own
// length, since under the case rule each letter of a name matches one ASCII byte. Such a key
// matches one name at the most (distinctUnderCase), which is then also any name it equals
// exactly, and that name lies in the key's place. No branch: the answer is selected.
template <typename Field, std::size_t N>
Field asciiFieldNamed(const Words& words, const FieldSet<Field, N>& fields) {
  const Place<Field>& place = fields.places[placeOf(words, fields.multiplier)];
  const std::uint64_t differs = ((place.lower.low ^ words.low) & place.fixed_bits.low) |
                                ((place.lower.high ^ words.high) & place.fixed_bits.high);
  using Bits = std::underlying_type_t<Field>;
  const auto keep = static_cast<Bits>(-static_cast<Bits>(differs == 0));  // all ones on a match
  return static_cast<Field>(static_cast<Bits>(place.field) & keep);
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
// exactly, else the first equal to it under the case rule; Field{} when there is none. `room`
// is how many bytes from key.data() on can be read, key.size() or more.
template <typename Field, std::size_t N>
[[gnu::always_inline]] inline Field fieldNamed(std::string_view key, std::size_t room,
                                               const FieldSet<Field, N>& fields) {
  const std::size_t n = key.size();
  if (n - 1 < kNameRoom - 1) {  // 1 to kNameRoom - 1 bytes, the lengths a name may have
    const field_names::Words words = field_names::wordsOf(key.data(), n, room);
    if (((words.low | words.high) & field_names::kTopBits) == 0) {
      return field_names::asciiFieldNamed(words, fields);
    }
  } else if (n == 0 || field_names::isLongAsciiText(key)) {
    return Field{};  // longer than any name, or empty
  }
  return field_names::foldedFieldNamed(key, fields);
}

// The same for a key of which only its own bytes can be read.
template <typename Field, std::size_t N>
Field fieldNamed(std::string_view key, const FieldSet<Field, N>& fields) {
  return fieldNamed(key, key.size(), fields);
}

}  // namespace github

#endif  // ISSUE_REPORT_GITHUB_FIELD_NAMES_H_
