#include "json/structural_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "json/vector_level.h"

namespace json {
namespace {

// The levels this machine runs that build an index.
std::vector<VectorLevel> indexLevels() {
  std::vector<VectorLevel> levels = runnableVectorLevels();
  levels.erase(levels.begin());  // VectorLevel::kNone
  return levels;
}

bool isPunctuation(char c) { return std::string_view(",:[]{}").find(c) != std::string_view::npos; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isHex(char c) {
  return std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos;
}

// Whether the escape letter at `at` is well formed, with the bytes after it in `text`.
bool escapeWellFormed(std::string_view text, std::size_t at) {
  if (std::string_view("\"\\/bfnrt").find(text[at]) != std::string_view::npos) return true;
  if (text[at] != 'u' || at + 4 >= text.size()) return false;
  for (std::size_t i = 1; i <= 4; ++i) {
    if (!isHex(text[at + i])) return false;
  }
  return true;
}

// The tokens of `text` as a byte-by-byte reading finds them, over the whole blocks up to the first
// block that the index must not trust; `trusted` becomes the bytes of those blocks.
// The reference reads best as the one byte loop it is.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::vector<std::size_t> tokensByBytes(std::string_view text, std::size_t& trusted) {
  std::vector<std::size_t> tokens;
  bool in_string = false;
  bool escaped = false;
  bool boundary = true;
  trusted = 0;
  for (std::size_t block = 0; block + kBlockSize <= text.size(); block += kBlockSize) {
    std::vector<std::size_t> found;
    bool trusted_block = true;
    for (std::size_t i = block; i < block + kBlockSize; ++i) {
      const char c = text[i];
      const bool is_escaped = escaped;
      escaped = c == '\\' && !is_escaped;
      if (is_escaped && c != '\\' && !escapeWellFormed(text, i)) trusted_block = false;
      const bool quote = c == '"' && !is_escaped;
      if (quote) in_string = !in_string;
      const bool inside = in_string;  // after the toggle: an opening quote counts as inside
      if (inside && static_cast<unsigned char>(c) < 0x20) trusted_block = false;
      const bool starts_value = !isSpace(c) && !isPunctuation(c) && c != '"' && boundary;
      if ((quote && inside) || (!inside && (isPunctuation(c) || starts_value))) found.push_back(i);
      boundary = isSpace(c) || isPunctuation(c) || quote;
    }
    if (!trusted_block) break;
    tokens.insert(tokens.end(), found.begin(), found.end());
    trusted = block + kBlockSize;
  }
  return tokens;
}

std::vector<std::size_t> tokensByIndex(std::string_view text, VectorLevel level) {
  StructuralIndex index(level);
  index.start(text.data(), text.data() + text.size());
  std::vector<std::size_t> tokens;
  for (const char* token = index.next(); token != nullptr; token = index.next()) {
    tokens.push_back(static_cast<std::size_t>(token - text.data()));
  }
  return tokens;
}

// Texts where backslash runs, strings and values cross the 64-byte blocks in every way.
std::vector<std::string> textsAcrossBlocks() {
  std::vector<std::string> texts;
  for (std::size_t run = 1; run <= 5; ++run) {
    for (std::size_t at = 56; at <= 66; ++at) {
      std::string text = "[\"" + std::string(at - 2, 'a') + std::string(run, '\\') +
                         "\", 12 ,\"x\", true]" + std::string(130, ' ');
      texts.push_back(text);
    }
  }
  return texts;
}

// The whole pieces that random texts are joined from: what may stand between tokens, strings
// (clean, with escapes, with punctuation, white space and UTF-8 inside, with backslash runs),
// punctuation, numbers and literals.
constexpr std::string_view kPieces[] = {
    " ",
    "\t",
    "\r",
    "\n",
    "\r\n",
    " \t ",
    "\n\t\t",
    R"("")",
    R"("title")",
    R"("a, b: [c] {d} e")",
    "\"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80\"",
    R"("line\nnext\ttab\r")",
    R"("\"quoted\" \\ \/ \b\f")",
    R"("\u00e9\uD83D\uDE00")",
    R"("\\\\")",
    R"("\\\"")",
    R"("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh")",
    ",",
    ":",
    "[",
    "]",
    "{",
    "}",
    "0",
    "-12",
    "3.25",
    "1e9",
    "-0.5E+3",
    "12345678901234567890",
    "true",
    "false",
    "null",
};
// Pieces that the index must not trust: a control byte in a string, a faulty escape.
constexpr std::string_view kUntrustedPieces[] = {"\"a\x01z\"", "\"tab\there\"", R"("\x")",
                                                 R"("\u12G4")"};

// A text of at least `size` bytes of random pieces; one in eight gets an untrusted piece too.
std::string randomText(std::mt19937& random, std::size_t size) {
  std::string text;
  while (text.size() < size) text += kPieces[random() % std::size(kPieces)];
  if (random() % 8 == 0) {
    text.insert(random() % text.size(), kUntrustedPieces[random() % std::size(kUntrustedPieces)]);
  }
  return text;
}

TEST(StructuralIndex, FindsTheTokensAByteByByteReadingFinds) {
  std::vector<std::string> texts = textsAcrossBlocks();
  std::mt19937 random(23);
  for (int i = 0; i < 400; ++i) texts.push_back(randomText(random, 64 + random() % 1200));
  for (const VectorLevel level : indexLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    std::size_t compared = 0;
    std::size_t to_the_end = 0;
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      std::size_t trusted = 0;
      const std::vector<std::size_t> want = tokensByBytes(text, trusted);
      ASSERT_EQ(tokensByIndex(text, level), want);
      compared += want.size();
      if (trusted == text.size() / kBlockSize * kBlockSize) ++to_the_end;
    }
    std::cout << vectorLevelName(level) << ": compared " << compared << " tokens of "
              << texts.size() << " texts, " << to_the_end << " indexed to their end\n";
    EXPECT_GE(to_the_end, texts.size() * 3 / 4);
    EXPECT_GE(compared, texts.size() * 50);
  }
}

struct TrustCase {
  std::string_view name;
  std::string_view fault;  // placed in the second block of a text of three
  std::size_t tokens;      // those of the first block, where the index stops
};

constexpr TrustCase kTrustCases[] = {
    {"control byte in a string", "\"a\x01\"", 1},
    {"tab in a string", "\"a\tb\"", 1},
    {"unknown escape", "\"\\x\"", 1},
    {"short unicode escape", "\"\\u12G4\"", 1},
    {"well formed", "\"\\u12aF\\n\"", 5},  // [ " , 1 ]
};

TEST(StructuralIndex, StopsBeforeABlockItCannotTrust) {
  for (const VectorLevel level : indexLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    for (const TrustCase& c : kTrustCases) {
      SCOPED_TRACE(c.name);
      std::string text = "[" + std::string(kBlockSize + 2, ' ') + std::string(c.fault) + ",1]";
      text.resize(3 * kBlockSize, ' ');
      EXPECT_EQ(tokensByIndex(text, level).size(), c.tokens);
    }
  }
}

// Every byte after a backslash, and Unicode escapes with a fault in each digit, with the escape
// at each place near a block's end (its digits cut by the block's end, or the escape carried
// into the next block), and the bytes cut at each byte of the escape (what follows the cut may
// not be read): the index trusts exactly the blocks a byte-by-byte reading does, and finds its
// tokens.
TEST(StructuralIndex, JudgesEveryByteAfterABackslash) {
  std::vector<std::string> escapes;
  for (unsigned byte = 0; byte < 256; ++byte) {
    escapes.push_back(std::string(1, static_cast<char>(byte)) + "12aF");
  }
  for (const std::string_view faulty : {"uG2aF", "u1:aF", "u12 F", "u12a\\", "u12\""}) {
    escapes.emplace_back(faulty);
  }
  for (const VectorLevel level : indexLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    for (const std::string& escape : escapes) {
      SCOPED_TRACE(escape);
      for (std::size_t at = 56; at <= 66; ++at) {
        std::string padded = "[\"" + std::string(at - 2, 'a') + "\\" + escape + "\", 1]";
        padded.resize(3 * kBlockSize, ' ');
        const std::string_view whole = padded;
        for (std::size_t end = at + 1; end <= at + escape.size() + 1; ++end) {
          const std::string_view text =
              end == at + escape.size() + 1 ? whole : whole.substr(0, end);
          SCOPED_TRACE(testing::Message()
                       << "backslash at " << at << ", " << text.size() << " bytes");
          std::size_t trusted = 0;
          ASSERT_EQ(tokensByIndex(text, level), tokensByBytes(text, trusted));
        }
      }
    }
  }
}

// Appends the UTF-8 encoding of `rune` (not a surrogate, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t rune) {
  const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits & 0xFFU)); };
  if (rune < 0x80) return put(rune);
  if (rune < 0x800) return put(0xC0 | rune >> 6U), put(0x80 | (rune & 0x3F));
  if (rune < 0x10000) {
    return put(0xE0 | rune >> 12U), put(0x80 | (rune >> 6U & 0x3F)), put(0x80 | (rune & 0x3F));
  }
  put(0xF0 | rune >> 18U), put(0x80 | (rune >> 12U & 0x3F)), put(0x80 | (rune >> 6U & 0x3F)),
      put(0x80 | (rune & 0x3F));
}

// Well-formed text of characters of every length, the edges of their ranges included.
std::string validText(std::mt19937& random, std::size_t size) {
  constexpr char32_t kRunes[] = {'a',    ' ',    0x7F,   0x80,   0xE9,    0x7FF,   0x800,   0xFFF,
                                 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  std::string text;
  while (text.size() < size) appendUtf8(text, kRunes[random() % std::size(kRunes)]);
  return text + std::string(kBlockSize, 'z');
}

std::size_t utf8EndOf(std::string_view text, VectorLevel level) {
  StructuralIndex index(level);
  index.start(text.data(), text.data() + text.size());
  while (index.next() != nullptr) {
  }
  return static_cast<std::size_t>(index.utf8End() - text.data());
}

// Well-formed text is found well formed up to its last whole block; text with one byte changed
// anywhere into a fault is found well formed up to the block where the fault shows, no further.
TEST(StructuralIndex, FindsWhereUtf8StopsBeingWellFormed) {
  std::mt19937 random(2021);
  for (const VectorLevel level : indexLevels()) {
    if (!vectorLevelEntry(level).checks_utf8) continue;  // leaves UTF-8 to the unescaping
    SCOPED_TRACE(vectorLevelName(level));
    for (int i = 0; i < 300; ++i) {
      const std::string text = validText(random, 64 + random() % 400);
      const std::size_t whole = text.size() / kBlockSize * kBlockSize;
      ASSERT_EQ(utf8EndOf(text, level), whole) << text;
      std::string faulty = text;
      const std::size_t at = random() % (whole - 8);
      faulty[at] = static_cast<char>(0x80 + random() % 0x80);
      if (utf8::isValid(faulty)) continue;
      const std::size_t end = utf8EndOf(faulty, level);
      SCOPED_TRACE(faulty);
      EXPECT_GE(end, at / kBlockSize * kBlockSize) << "byte " << at;
      EXPECT_LE(end, (at + 4) / kBlockSize * kBlockSize) << "byte " << at;
    }
  }
}

struct Utf8Case {
  std::string_view name, bytes;
};

// The faults of the check's tables, and their well-formed neighbours, each at the start of a
// block and across a block's end.
constexpr Utf8Case kUtf8Cases[] = {
    {"overlong two", "\xC0\xAF"},
    {"overlong two C1", "\xC1\xBF"},
    {"overlong three", "\xE0\x9F\xBF"},
    {"overlong four", "\xF0\x8F\xBF\xBF"},
    {"surrogate", "\xED\xA0\x80"},
    {"above U+10FFFF", "\xF4\x90\x80\x80"},
    {"F5", "\xF5\x80\x80\x80"},
    {"lone continuation", "a\x80"},
    {"cut two",
     "\xC3"
     "a"},
    {"cut three",
     "\xE2\x82"
     "a"},
    {"cut four",
     "\xF0\x9F\x98"
     "a"},
    {"five bytes", "\xF0\x9F\x98\x80\x80"},
};

TEST(StructuralIndex, Utf8FaultsAnywhereInTheBlock) {
  for (const VectorLevel level : indexLevels()) {
    if (!vectorLevelEntry(level).checks_utf8) continue;
    SCOPED_TRACE(vectorLevelName(level));
    for (const Utf8Case& c : kUtf8Cases) {
      SCOPED_TRACE(c.name);
      for (const std::size_t at : {std::size_t{0}, std::size_t{62}, std::size_t{64 + 30}}) {
        std::string text(3 * kBlockSize, 'x');
        text.replace(at, c.bytes.size(), c.bytes);
        EXPECT_LT(utf8EndOf(text, level), 2 * kBlockSize) << "at " << at;
        EXPECT_LE(utf8EndOf(text, level), (at + c.bytes.size()) / kBlockSize * kBlockSize);
      }
    }
  }
}

// The index works a window of blocks at a time, and carries its state from one window to the
// next. Texts of several windows, with what may lie across a window's end placed at every third
// byte around it: a string, a backslash run in a string, a number, white space, a string longer
// than a whole window.
constexpr std::string_view kAcrossWindowEnds[] = {
    R"("across the end of a window")",
    R"("a\\\\\\\"b\\\"c")",
    "-1234567.25e+10",
    "                                        ",
};

// A text of `size` bytes or more of pieces that the index trusts.
std::string trustedText(std::mt19937& random, std::size_t size) {
  std::string text;
  while (text.size() < size) text += kPieces[random() % std::size(kPieces)];
  return text;
}

TEST(StructuralIndex, TokensAcrossTheEndsOfWindows) {
  constexpr std::size_t kWindow = StructuralIndex::kWindowBlocks * kBlockSize;
  std::mt19937 random(37);
  std::vector<std::string> texts;
  for (const std::string_view across : kAcrossWindowEnds) {
    for (std::size_t before = 1; before < across.size(); before += 3) {
      std::string text(kWindow - before, ' ');
      text.front() = '[';
      text += across;  // its first `before` bytes in the first window
      text += ',';
      text += trustedText(random, 2 * kWindow);
      text += ']';
      texts.push_back(text);
    }
  }
  std::string long_string = "[\"";
  long_string.append(kWindow * 3 / 2, 'a');
  long_string += "\", 1, ";
  long_string += trustedText(random, kWindow);
  texts.push_back(long_string);
  for (const VectorLevel level : indexLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    for (const std::string& text : texts) {
      SCOPED_TRACE(text.substr(kWindow - 40, 80));
      std::size_t trusted = 0;
      const std::vector<std::size_t> want = tokensByBytes(text, trusted);
      ASSERT_EQ(trusted, text.size() / kBlockSize * kBlockSize);
      ASSERT_EQ(tokensByIndex(text, level), want);
    }
  }
}

// An index that goes on inside a string another index ran out of bytes in hands out the string's
// quote first, then the tokens from the first block that index did not reach, as one index over
// all the bytes does.
TEST(StructuralIndex, GoesOnInsideAStringWhereAnotherRanOutOfBytes) {
  const std::string text =
      "[1, \"" + std::string(150, 'a') + "\\n\", 2, {\"k\": true}]" + std::string(130, ' ');
  const std::size_t quote = text.find('"');
  for (const VectorLevel level : indexLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    for (const std::size_t cut : {std::size_t{64}, std::size_t{128}, std::size_t{150}}) {
      SCOPED_TRACE(cut);
      StructuralIndex first(level);
      first.start(text.data(), text.data() + cut);
      while (first.next() != nullptr) {
      }
      ASSERT_TRUE(first.ranOutOfBytes());
      const auto reached = static_cast<std::size_t>(first.indexedEnd() - text.data());
      std::vector<std::size_t> want = {quote};
      for (const std::size_t token : tokensByIndex(text, level)) {
        if (token >= reached) want.push_back(token);
      }
      StructuralIndex resumed(level);
      resumed.resumeInString(text.data() + quote, first.indexedEnd(), text.data() + text.size(),
                             first.carry());
      std::vector<std::size_t> got;
      for (const char* token = resumed.next(); token != nullptr; token = resumed.next()) {
        got.push_back(static_cast<std::size_t>(token - text.data()));
      }
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace json
