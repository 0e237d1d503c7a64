#include "json/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(quoteOffendingByte(c.byte), c.shown);
  }
}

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
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {24, 4}, {11, 2}, {7, 1}, {1, 0}, {1, 0}};
  for (std::size_t chunk = 1; chunk <= kText.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    Scanner scanner;
    Scanner::Status status = Scanner::Status::kNeedMore;
    for (std::size_t fed = chunk; status == Scanner::Status::kNeedMore; fed += chunk) {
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
    EXPECT_EQ(scanner.scan(text), Scanner::Status::kNeedMore);
    EXPECT_EQ(scanner.finish(), Scanner::Status::kComplete);
    EXPECT_EQ(scanner.valueEnd(), text.size());
  }
}

}  // namespace
}  // namespace json
