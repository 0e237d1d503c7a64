#include "json/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/index_blocks.h"
#include "json/structural_index.h"
#include "json/syntax.h"
#include "json/vector_level.h"

namespace json {
namespace {

struct ByteCase {
  unsigned char byte;
  std::string_view shown;
};

constexpr ByteCase kByteCases[] = {
    {'a', "'a'"},        {'\'', "'\\''"},      {'\\', "'\\\\'"},     {'"', "'\"'"},
    {' ', "' '"},        {'~', "'~'"},         {0x00, "'\\x00'"},    {0x06, "'\\x06'"},
    {0x07, "'\\a'"},     {0x08, "'\\b'"},      {0x09, "'\\t'"},      {0x0A, "'\\n'"},
    {0x0B, "'\\v'"},     {0x0C, "'\\f'"},      {0x0D, "'\\r'"},      {0x0E, "'\\x0e'"},
    {0x1F, "'\\x1f'"},   {0x7F, "'\\x7f'"},    {0x80, "'\\u0080'"},  {0xA0, "'\\u00a0'"},
    {0xAD, "'\\u00ad'"}, {0xA1, "'\xC2\xA1'"}, {0xEF, "'\xC3\xAF'"}, {0xFF, "'\xC3\xBF'"},
};

TEST(QuoteOffendingByte, Table) {
  for (const ByteCase& c : kByteCases) {
    // The cast makes a failure show the byte's number, since many of these bytes do not print.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(quoteOffendingByte(c.byte), c.shown);
  }
}

// The digit runs are found sixteen bytes a step: every byte, at every place of a step and in the
// bytes after the last whole step, stops the run exactly when it is not a digit.
TEST(SkipDigits, StopsAtTheFirstByteThatIsNotADigit) {
  std::string digits;
  while (digits.size() < 40) digits += "0123456789";
  for (int byte = 0; byte < 256; ++byte) {
    const bool digit = byte >= '0' && byte <= '9';
    for (std::size_t at = 0; at < digits.size(); ++at) {
      std::string text = digits;
      text[at] = static_cast<char>(byte);
      const char* const begin = text.data();
      const char* const stop = syntax::skipDigits(begin, begin + text.size());
      ASSERT_EQ(stop - begin, digit ? text.size() : at) << "byte " << byte << " at " << at;
    }
  }
}

// Scans `text` fed in chunks of `chunk` bytes to the end of the stream; returns how it ended.
Scanner::Status scanInChunks(Scanner& scanner, std::string_view text, std::size_t chunk) {
  Scanner::Status status = Scanner::Status::kNeedMore;
  // Each scan gets the whole prefix received so far, not just the new bytes. Five bytes in chunks
  // of two are scanned as prefixes of 2, 4 and 5 bytes, then finished. The chunk must be at least
  // 1, or a text that is not empty would never advance.
  for (std::size_t fed = 0; status == Scanner::Status::kNeedMore;) {
    if (fed == text.size()) {
      status = scanner.finish();
    } else {
      fed = std::min(text.size(), fed + chunk);
      status = scanner.scan(text.substr(0, fed));
    }
  }
  return status;
}

// Returns "complete" or the fault's whole message.
std::string outcome(std::string_view text, std::size_t chunk) {
  Scanner scanner;
  const Scanner::Status status = scanInChunks(scanner, text, chunk);
  // The helper returns only once the status has left kNeedMore, so what is not complete here has
  // an error to read.
  return status == Scanner::Status::kComplete ? "complete" : scanner.error().message;
}

struct SyntaxCase {
  std::string_view name, text, message;
};

// The first two texts hold no wrong byte and fail only when the stream ends. The leading zero
// cases show where a number stops: in "[01]" the 0 is a whole element, so the 1 is reported as a
// byte after an element, not as a bad digit.
constexpr SyntaxCase kSyntaxCases[] = {
    {"cut inside a number", "-", "unexpected EOF"},
    {"cut inside a literal", "nul", "unexpected EOF"},
    {"byte order mark", "\xEF\xBB\xBF{}",
     "invalid character '\xC3\xAF' looking for beginning of value"},
    {"html page", "<html><body>rate limited</body></html>",
     "invalid character '<' looking for beginning of value"},
    {"trailing comma in object", R"({"total_count":1,})",
     "invalid character '}' looking for beginning of object key string"},
    {"trailing comma in array", R"({"items":[1,]})",
     "invalid character ']' looking for beginning of value"},
    {"key not a string", "{1:2}",
     "invalid character '1' looking for beginning of object key string"},
    {"missing colon", R"({"a" 1})", "invalid character '1' after object key"},
    {"missing comma in object", R"({"a":1 "b":2})",
     "invalid character '\"' after object key:value pair"},
    {"missing comma in array", "[1 2]", "invalid character '2' after array element"},
    {"value expected after colon", R"({"a":})",
     "invalid character '}' looking for beginning of value"},
    {"raw tab in string", "{\"a\":\"x\ty\"}", "invalid character '\\t' in string literal"},
    {"raw line feed in string", "[\"\n\"]", "invalid character '\\n' in string literal"},
    {"escaped apostrophe", R"(["\'"])", "invalid character '\\'' in string escape code"},
    {"bad hex digit", R"(["\u12G4"])", "invalid character 'G' in \\u hexadecimal character escape"},
    {"minus alone", "[-a]", "invalid character 'a' in numeric literal"},
    {"no digit after point", "[1.e5]",
     "invalid character 'e' after decimal point in numeric literal"},
    {"no digit in exponent", "[1e+x]", "invalid character 'x' in exponent of numeric literal"},
    {"letter after e", "[1ex]", "invalid character 'x' in exponent of numeric literal"},
    {"leading zero in array", "[01]", "invalid character '1' after array element"},
    {"leading zero in object", R"({"a":01})", "invalid character '1' after object key:value pair"},
    {"letter after number", R"({"a":12x})", "invalid character 'x' after object key:value pair"},
    {"true 1", "[tx]", "invalid character 'x' in literal true (expecting 'r')"},
    {"true 2", "[trx]", "invalid character 'x' in literal true (expecting 'u')"},
    {"true 3", "[truE]", "invalid character 'E' in literal true (expecting 'e')"},
    {"false 1", "[fx]", "invalid character 'x' in literal false (expecting 'a')"},
    {"false 2", "[fax]", "invalid character 'x' in literal false (expecting 'l')"},
    {"false 3", "[falx]", "invalid character 'x' in literal false (expecting 's')"},
    {"false 4", "[falsx]", "invalid character 'x' in literal false (expecting 'e')"},
    {"null 1", "[nx]", "invalid character 'x' in literal null (expecting 'u')"},
    {"null 2", "[nux]", "invalid character 'x' in literal null (expecting 'l')"},
    {"null 3", "[nulx]", "invalid character 'x' in literal null (expecting 'l')"},
};

// Returns an array or object with white space added after its opening byte and at its end, so
// that the structural index reaches its fault; empty for other texts.
std::string padded(std::string_view text) {
  if (!text.starts_with('[') && !text.starts_with('{')) return {};
  // White space there changes no message, but it moves the fault beyond the first 64 bytes: in "[1
  // 2]" the 2 goes from offset 3 to 103, and 200 more bytes follow the text.
  return std::string(text.substr(0, 1)) + std::string(100, ' ') + std::string(text.substr(1)) +
         std::string(200, ' ');
}

TEST(Scanner, SyntaxMessagesWhateverTheChunksAndTheLevel) {
  for (const VectorLevel level : runnableVectorLevels()) {
    const ScopedVectorLevel scoped(level);
    SCOPED_TRACE(vectorLevelName(level));
    for (const SyntaxCase& c : kSyntaxCases) {
      SCOPED_TRACE(c.name);
      for (const std::string& text : {std::string(c.text), padded(c.text)}) {
        if (text.empty()) continue;
        for (const std::size_t chunk :
             {text.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{130}}) {
          SCOPED_TRACE(chunk);
          EXPECT_EQ(outcome(text, chunk), c.message);
        }
      }
    }
  }
}

// A text with every kind of token, strings with escapes and raw UTF-8, nesting, and strings and
// backslash runs that cross the 64-byte blocks.
std::string sampleText() {
  std::string text = "{\"total_count\": 35256, \"incomplete_results\": false, \"items\": [";
  for (int i = 0; i < 6; ++i) {
    text += R"({"id":-12.5e+3,"title":"Docs: \"exclude\" \\ globs \u00e9\ud83d\ude00 café",)";
    text += R"("labels":[{"name":"bug","x":null},[],{}],"draft":true,"body":")";
    // The growing run of b shifts the backslashes against the block edges, and their number goes
    // 1, 2, 3, 4, 1, 2. With i = 2, three backslashes and the n make two escapes; with i = 3, four
    // make two escapes and the quote after them closes the string.
    text += std::string(static_cast<std::size_t>(i * 11), 'b') +
            std::string(static_cast<std::size_t>(1 + i % 4), '\\');
    text += i % 2 == 0 ? "n\"}" : "\"}";  // an odd run of backslashes escapes the n
    text += i < 5 ? ",\n  " : "]";
  }
  return text + "}";
}

// What a scan of `text` fed in chunks ends with: the message, or "complete" and where.
std::string outcomeWithEnd(std::string_view text, std::size_t chunk,
                           VectorLevel level = activeVectorLevel()) {
  Scanner scanner(level);
  if (scanInChunks(scanner, text, chunk) == Scanner::Status::kFailed) {
    return scanner.error().message;
  }
  return "complete at " + std::to_string(scanner.valueEnd());
}

// Every level agrees with the byte state machine alone on texts with a byte changed anywhere.
TEST(Scanner, EveryLevelAgreesWithTheByteStateMachine) {
  const std::string sample = sampleText();
  ASSERT_EQ(outcomeWithEnd(sample, sample.size()), "complete at " + std::to_string(sample.size()));
  constexpr std::string_view kReplacements = "\"\\,:]}x0\n\x01";
  for (std::size_t at = 0; at < sample.size(); at += 3) {
    for (const char replacement : kReplacements) {
      std::string text = sample;
      text[at] = replacement;
      const std::string want = outcomeWithEnd(text, text.size(), VectorLevel::kNone);
      for (const VectorLevel level : runnableVectorLevels()) {
        for (const std::size_t chunk : {text.size(), std::size_t{71}, std::size_t{200}}) {
          ASSERT_EQ(outcomeWithEnd(text, chunk, level), want)
              << vectorLevelName(level) << ", chunk " << chunk << ", byte " << at << " made "
              << static_cast<int>(replacement);
        }
      }
    }
  }
}

// The same on a text of several of the index's windows, with a byte changed around where the
// windows end: the walk goes on from one window to the next as if the index were one.
TEST(Scanner, EveryLevelAgreesAcrossTheIndexWindows) {
  constexpr std::size_t kWindow = StructuralIndex::kWindowBlocks * kBlockSize;
  std::string sample = "[";
  while (sample.size() < 2 * kWindow + 100) sample += sampleText() + ",";
  sample.back() = ']';
  ASSERT_EQ(outcomeWithEnd(sample, sample.size()), "complete at " + std::to_string(sample.size()));
  constexpr std::string_view kReplacements = "\"\\,:]}x0\n\x01";
  for (const std::size_t window_end : {kWindow, 2 * kWindow}) {
    for (std::size_t at = window_end - 6; at <= window_end + 6; ++at) {
      for (const char replacement : kReplacements) {
        std::string text = sample;
        text[at] = replacement;
        const std::string want = outcomeWithEnd(text, text.size(), VectorLevel::kNone);
        for (const VectorLevel level : runnableVectorLevels()) {
          for (const std::size_t chunk : {text.size(), std::size_t{5000}}) {
            ASSERT_EQ(outcomeWithEnd(text, chunk, level), want)
                << vectorLevelName(level) << ", chunk " << chunk << ", byte " << at << " made "
                << static_cast<int>(replacement);
          }
        }
      }
    }
  }
}

// A key and a string value that the ends of the chunks cut, with escapes whose bytes fall on
// either side of where the index ends: a call that stops inside a string reads on from there, and
// must find what the byte state machine finds, a fault or escape included, or the string's end.
TEST(Scanner, EveryLevelAgreesInAStringCutByTheBytesAtHand) {
  std::string body;
  while (body.size() < 150) body += R"(ab\u00e9\"c\\d\nx)";  // 17 bytes: every place in a block
  const std::string sample = "{\"" + body + "\":\"" + body + "\",\"n\":[1]}";
  constexpr std::string_view kReplacements = "\"\\x\x01";
  for (std::size_t at = 40; at < sample.size(); ++at) {
    for (const char replacement : kReplacements) {
      std::string text = sample;
      text[at] = replacement;
      const std::string want = outcomeWithEnd(text, text.size(), VectorLevel::kNone);
      for (const VectorLevel level : runnableVectorLevels()) {
        for (std::size_t chunk = 64; chunk < 200; chunk += 5) {
          ASSERT_EQ(outcomeWithEnd(text, chunk, level), want)
              << vectorLevelName(level) << ", chunk " << chunk << ", byte " << at << " made "
              << static_cast<int>(replacement);
        }
      }
    }
  }
}

// Offsets count from the start of the text, leading white space included, and end is one past the
// last byte. In the first case the braces stand at 1 and 11, which gives 1 and 12.
struct ExtentCase {
  std::string_view text;
  std::size_t begin, end;  // where the complete value lies
};

// Containers end at their closing byte; other top-level values at the byte after them.
constexpr ExtentCase kExtentCases[] = {
    {" {\"a\":[1,2]} trailing", 1, 12},
    {"[]]", 0, 2},
    {"\t123 ", 1, 4},
    {"123x", 0, 3},
    {"\"s\"x", 0, 3},
    {"true,", 0, 4},
    {"-0.5e+3]", 0, 7},
};

TEST(Scanner, FindsTheValueWhateverTheChunks) {
  for (const ExtentCase& c : kExtentCases) {
    SCOPED_TRACE(c.text);
    for (std::size_t chunk = 1; chunk <= c.text.size(); ++chunk) {
      Scanner scanner;
      Scanner::Status status = Scanner::Status::kNeedMore;
      for (std::size_t fed = chunk; status == Scanner::Status::kNeedMore; fed += chunk) {
        // Here fed may run past the text, and fed - chunk is what earlier rounds offered. Once
        // that covers the text, finish ends a loop that would otherwise scan the same bytes for
        // ever.
        if (fed - chunk >= c.text.size()) {
          status = scanner.finish();
        } else {
          status = scanner.scan(c.text.substr(0, std::min(fed, c.text.size())));
        }
      }
      ASSERT_EQ(status, Scanner::Status::kComplete) << "chunk " << chunk;
      EXPECT_EQ(scanner.valueBegin(), c.begin);
      EXPECT_EQ(scanner.valueEnd(), c.end);
    }
  }
}

TEST(Scanner, RecordsEveryContainerWhateverTheChunks) {
  constexpr std::string_view kText = R"({"a":[1,{"b":[]}],"c":{}})";
  // Pairs are in the order the containers open: the distance from opening to closing byte, then
  // the number of containers nested at any depth. The outer object spans offsets 0 to 24 and holds
  // four; the array under "a" spans 5 to 16 and holds two.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {24, 4}, {11, 2}, {7, 1}, {1, 0}, {1, 0}};
  for (std::size_t chunk = 1; chunk <= kText.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    Scanner scanner;
    Scanner::Status status = Scanner::Status::kNeedMore;
    for (std::size_t fed = chunk; status == Scanner::Status::kNeedMore; fed += chunk) {
      // No finish is needed, since a container completes at its closing byte.
      status = scanner.scan(kText.substr(0, std::min(fed, kText.size())));
    }
    ASSERT_EQ(status, Scanner::Status::kComplete);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const Container& c : scanner.containers()) got.emplace_back(c.length, c.inner);
    EXPECT_EQ(got, want);
  }
}

TEST(Scanner, TopLevelScalarCompletesAtTheEnd) {
  for (const std::string_view text : {"12", "1.5e3", "\"x\"", "false", "null"}) {
    SCOPED_TRACE(text);
    Scanner scanner;
    // Even the closed string "x" waits here, because a top-level scalar completes only at a
    // following byte or at the end of the stream.
    EXPECT_EQ(scanner.scan(text), Scanner::Status::kNeedMore);
    EXPECT_EQ(scanner.finish(), Scanner::Status::kComplete);
    EXPECT_EQ(scanner.valueEnd(), text.size());
  }
}

}  // namespace
}  // namespace json
