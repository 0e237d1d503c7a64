#include "json/unescape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace json {
namespace {

struct UnescapeCase {
  std::string_view name, raw, want;
};

constexpr std::string_view kFFFD = "\xEF\xBF\xBD";

const UnescapeCase kUnescapeCases[] = {
    {"plain", "hello world", "hello world"},
    {"empty", "", ""},
    {"simple escapes", R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
    {"unicode escape", R"(caf\u00e9 \u20AC)", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"nul escape", R"(a\u0000b)", std::string_view("a\0b", 3)},
    {"surrogate pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
    {"high surrogate alone", R"(\ud83d)", kFFFD},
    {"high surrogate then letter", R"(\ud83dx)", "\xEF\xBF\xBDx"},
    {"low surrogate alone", R"(\ude00)", kFFFD},
    {"low then pair", R"(\ude00\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"high then non-surrogate escape", R"(\ud83d\u0041)",
     "\xEF\xBF\xBD"
     "A"},
    {"two highs then low", R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"high then escaped backslash", R"(\ud83d\\u0041)", "\xEF\xBF\xBD\\u0041"},
    {"valid multibyte kept", "\xC3\xA9\xE2\x84\xAA\xF0\x9F\x98\x80",
     "\xC3\xA9\xE2\x84\xAA\xF0\x9F\x98\x80"},
    {"invalid byte", "a\xFFz", "a\xEF\xBF\xBDz"},
    {"overlong form byte by byte", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"encoded surrogate byte by byte", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"cut sequence",
     "\xE2\x84"
     "a",
     "\xEF\xBF\xBD\xEF\xBF\xBD"
     "a"},
    {"long ascii then escape", "0123456789abcdefghijklmnopqrstuvwxyz\\n",
     "0123456789abcdefghijklmnopqrstuvwxyz\n"},
};

TEST(UnescapeInto, Table) {
  for (const UnescapeCase& c : kUnescapeCases) {
    SCOPED_TRACE(c.name);
    std::string out = "previous content";
    unescapeInto(c.raw, out);
    EXPECT_EQ(out, c.want);
  }
}

struct IntegerCase {
  std::string_view text;
  std::optional<std::int64_t> want;
};

constexpr IntegerCase kIntegerCases[] = {
    {"0", 0},
    {"-0", 0},
    {"42", 42},
    {"9223372036854775807", INT64_MAX},
    {"-9223372036854775808", INT64_MIN},
    {"9223372036854775808", std::nullopt},
    {"-9223372036854775809", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"1.0", std::nullopt},
    {"1e2", std::nullopt},
    {"1E2", std::nullopt},
};

TEST(ReadInt64, Table) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readInt64(c.text), c.want);
  }
}

}  // namespace
}  // namespace json
