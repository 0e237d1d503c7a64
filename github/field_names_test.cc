#include "github/field_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/case_rule.h"

namespace github {
namespace {

enum class Field : std::uint8_t { kNone, kId, kLogin, kHtmlUrl, kTotalCount, kLongest };

constexpr FieldName<Field> kNames[] = {{"id", Field::kId},
                                       {"Login", Field::kLogin},
                                       {"html_url", Field::kHtmlUrl},
                                       {"total_count", Field::kTotalCount},
                                       {"fifteen_letters", Field::kLongest}};
static_assert(distinctUnderCase(kNames));
constexpr FieldSet kFields{kNames};

// What the case rule says directly: the name equal to the key, else the first equal under it.
Field byTheCaseRule(std::string_view key) {
  for (const FieldName<Field>& f : kNames) {
    if (f.json_name == key) return f.field;
  }
  for (const FieldName<Field>& f : kNames) {
    if (base::equalFold(key, f.json_name)) return f.field;
  }
  return Field::kNone;
}

// Every name in three cases, and each with one byte changed at every position, one byte more or
// fewer, and the letters that match an ASCII letter besides its two cases put in.
std::vector<std::string> keysAround() {
  std::vector<std::string> keys = {"",
                                   "i",
                                   "subscriptions_url",
                                   "received_events_url",
                                   "fifteen_letterss",
                                   "\xE2\x84\xAA",
                                   "\xC3\xA9"};
  for (const FieldName<Field>& f : kNames) {
    const std::string name(f.json_name);
    keys.push_back(name);
    keys.push_back(base::lowerAscii(name));
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    keys.push_back(upper);
    keys.push_back(name + "x");
    keys.push_back(name + '\0');  // as an unescaped \u0000 makes it
    keys.push_back(name.substr(1));
    for (std::size_t i = 0; i < name.size(); ++i) {
      for (const char changed : {'_', '\x80', '@', '[', '`', '{'}) {
        std::string key = name;
        key[i] = changed;
        keys.push_back(key);
      }
    }
    std::string kelvin = name;
    std::string long_s = name;
    for (std::size_t i = name.size(); i-- > 0;) {
      if (base::lowerAscii(name[i]) == 'k') kelvin.replace(i, 1, "\xE2\x84\xAA");
      if (base::lowerAscii(name[i]) == 's') long_s.replace(i, 1, "\xC5\xBF");
    }
    keys.push_back(kelvin);
    keys.push_back(long_s);
  }
  keys.emplace_back("lo\xC5\xBFin");
  keys.emplace_back("total_\xE2\x84\xAAount");
  return keys;
}

TEST(FieldNamed, AgreesWithTheCaseRule) {
  std::size_t matched = 0;
  for (const std::string& key : keysAround()) {
    SCOPED_TRACE(key);
    const Field want = byTheCaseRule(key);
    EXPECT_EQ(fieldNamed(key, kFields), want);
    if (want != Field::kNone) ++matched;
  }
  EXPECT_GE(matched, 15U);  // the cases of each name at the least
}

// A key read where more bytes are held after it, as in the middle of an answer: whatever follows
// it, from its closing quote to the rest of a longer name, takes no part in the match.
TEST(FieldNamed, LooksNoFurtherThanTheKey) {
  constexpr std::string_view kAfterKeys[] = {
      R"(":1,"html_url":2,"id":3})", R"(_url":null,   )", "ABCDEFGHIJKLMNOP", R"(\u0041xxxxxxxxxx)",
      std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)};
  for (const std::string& key : keysAround()) {
    for (const std::string_view after : kAfterKeys) {
      SCOPED_TRACE(key + " | " + std::string(after));
      const std::string held = key + std::string(after);
      EXPECT_EQ(fieldNamed(std::string_view(held).substr(0, key.size()), held.size(), kFields),
                byTheCaseRule(key));
    }
  }
}

}  // namespace
}  // namespace github
