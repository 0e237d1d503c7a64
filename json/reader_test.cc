#include "json/reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "base/memory_stream.h"
#include "json/cursor.h"
#include "json/unescape.h"
#include "json/vector_level.h"

namespace json {
namespace {

// The chunk sizes every case is read in: whole, then byte by byte and in small pieces.
constexpr std::size_t kChunkSizes[] = {std::numeric_limits<std::size_t>::max(), 1, 2, 7};

// Walks the value at the cursor and writes it back compactly: texts unescaped, numbers as
// written, members named "skipped" passed over whole.
void walk(Cursor& in, std::string& out) {
  std::string text;
  std::string scratch;
  switch (in.peek()) {
  case Kind::kString:
    in.text(text, scratch);
    out += '"' + text + '"';
    return;
  case Kind::kNumber: out += in.number(); return;
  case Kind::kObject: {
    in.enter();
    out += '{';
    std::string_view key;
    bool escaped = false;
    while (in.nextMember(key, escaped)) {
      out += std::string(key) + (escaped ? "(escaped)" : "") + ':';
      if (key == "skipped") {
        in.skip();
        out += "_";
      } else {
        walk(in, out);
      }
      out += ',';
    }
    out += '}';
    return;
  }
  case Kind::kArray:
    in.enter();
    out += '[';
    while (in.nextElement()) {
      walk(in, out);
      out += ',';
    }
    out += ']';
    return;
  case Kind::kBool:
    in.skip();
    out += "bool";
    return;
  case Kind::kNull:
    in.skip();
    out += "null";
    return;
  }
}

// Reads `json` in chunks of `chunk` bytes; returns the walk, or "error: " and the message.
std::string outcome(std::string_view json, std::size_t chunk) {
  base::MemoryStream stream(json, chunk);
  Reader reader(stream);
  std::string walked;
  walk(reader.cursor(), walked);
  const base::Result<void> read = reader.finish();
  return read ? walked : "error: " + read.error().message;
}

struct Case {
  std::string_view name, json, want;
};

constexpr Case kCases[] = {
    {"nested value",
     R"( {"a": [1, -2.5e3, "x\u00e9\n", true, null], "b\"": {"c": {}}, "d": []} trailing)",
     "{a:[1,-2.5e3,\"x\xC3\xA9\n\",bool,null,],b\\\"(escaped):{c:{},},d:[],}"},
    {"skipped member", R"({"skipped": [[{"s": "]}\""}], 1, {}], "after": 2})",
     "{skipped:_,after:2,}"},
    {"top-level number", "12 ", "12"},
    {"top-level string at the end", R"("s")", "\"s\""},
    {"nothing", "", "error: EOF"},
    {"whitespace only", " \n\t ", "error: EOF"},
    {"cut inside", R"({"a": [1,)", "error: unexpected EOF"},
    {"syntax fault after a stored part", R"({"a": 1, "b": [2,]})",
     "error: invalid character ']' looking for beginning of value"},
};

TEST(Reader, WalksTheValueWhateverTheChunks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : kChunkSizes) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(outcome(c.json, chunk), c.want);
    }
  }
}

TEST(Reader, StopsReadingAtTheEndOfTheValue) {
  constexpr std::string_view kJson = R"({"a": [1, 2]})";
  for (const std::size_t chunk : kChunkSizes) {
    SCOPED_TRACE(chunk);
    base::MemoryStream stream(kJson, chunk);
    stream.failAt(kJson.size(), base::Error{"must not be read"});
    Reader reader(stream);
    reader.cursor().skip();
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(stream.consumed(), kJson.size());
  }
}

// Blanks that fill the buffer many times over are dropped before the value begins, and nothing
// before the value may then be taken as settled. Reaching back to the stream's start from the
// buffer wraps below address 0 where the heap lies low, as Windows' does: more blanks than the
// heap's address, and the cursor took a byte past the held ones for the value.
TEST(Reader, BlanksLongerThanTheBufferBeforeTheValue) {
  const std::string blanks(std::size_t{32} << 20, ' ');
  constexpr Case kValues[] = {
      {"object", R"({"a": [1]})", "{a:[1,],}"},
      {"string", R"("s")", "\"s\""},
      {"number", "12 ", "12"},
      {"nothing", "", "error: EOF"},
  };
  for (const Case& c : kValues) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{4093}}) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(outcome(blanks + std::string(c.json), chunk), c.want);
    }
  }
}

// A text is copied as it stands only where its bytes are well-formed UTF-8. Wherever the reads
// end, and so wherever the index stops checking inside the string, a fault after the bytes it
// checked, or a character cut by where it stopped, still becomes U+FFFD; at every level.
TEST(Reader, TextsCutByReadEndsKeepTheUtf8Rule) {
  constexpr std::string_view kCharacters[] = {"\xFF",         "\xE2\x82",         "\xC3\xA9",
                                              "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xC3"};
  // The index checks whole blocks of 64 bytes from the byte after the '[', as far as the first
  // read reaches; these reads end before, at and after the ends of those blocks.
  constexpr std::size_t kCutChunkSizes[] = {7, 64, 65, 66, 100, 128, 129, 130, 192, 193, 194, 250};
  const std::string kLongNumber(100, '7');
  for (const VectorLevel level : runnableVectorLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    const ScopedVectorLevel scoped(level);
    for (const std::string_view character : kCharacters) {
      for (std::size_t before = 0; before < 136; ++before) {
        std::string raw(before, 'a');
        raw.append(character).append(70, 'b');
        std::string text;
        unescapeInto(raw, text);
        // A number after the string, long enough that the blocks the index checks in the read
        // after the cut take in the closing quote.
        std::string json = "[\"";
        json.append(raw).append("\", ").append(kLongNumber).append("]");
        std::string want = "[\"";
        want.append(text).append("\",").append(kLongNumber).append(",]");
        for (const std::size_t chunk : kCutChunkSizes) {
          ASSERT_EQ(outcome(json, chunk), want) << "chunk " << chunk << ", before " << before;
        }
      }
    }
  }
}

// A long text goes straight to its place, sized once where the scanner noted how far it may
// reach. It reads as the byte path writes it, whatever its escapes (those that shrink it most
// included), the white space after its quote and where the reads cut it, at every level; a long
// key and a long string skipped before it do not lead the texts after them astray.
TEST(Reader, LongTextsReadAsTheBytePathWritesThem) {
  constexpr std::string_view kPieces[] = {
      "a",       "\\n",     "\\r\\n",         "\\\"",     "\\\\",    "\\/",
      "\\u00e9", "\\u20ac", "\\ud83d\\ude00", "\\ud800x", "\\u0041", "\xC3\xA9\xE2\x82\xAC",
      "\xFF"};
  constexpr std::size_t kLengths[] = {1000, 1030, 3000};
  for (const VectorLevel level : runnableVectorLevels()) {
    SCOPED_TRACE(vectorLevelName(level));
    const ScopedVectorLevel scoped(level);
    for (const std::string_view piece : kPieces) {
      for (const std::size_t length : kLengths) {
        std::string raw;
        while (raw.size() < length) raw.append(piece).append(raw.size() % 3 == 0 ? "b" : "");
        std::string text;
        unescapeInto(raw, text);
        const std::string key(1100, 'k');
        std::string json = "{\"skipped\":\"";
        json.append(raw).append("\", \"").append(key).append("\" :\"").append(raw).append("\"");
        json.append(",\"t\":[\"").append(raw).append("\" ,\"").append(raw).append("\"]}");
        std::string want = "{skipped:_,";
        want.append(key).append(":\"").append(text).append("\",t:[\"").append(text);
        want.append("\",\"").append(text).append("\",],}");
        for (const std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{1},
                                        std::size_t{700}, std::size_t{4093}}) {
          ASSERT_EQ(outcome(json, chunk), want)
              << "piece " << piece << ", length " << length << ", chunk " << chunk;
        }
      }
    }
  }
}

// A skipped string ends at its closing quote, however long it is next to the steps its search
// takes, and wherever an escaped quote or backslash stands in it.
TEST(Reader, SkippedStringsEndAtTheirQuoteWhateverTheirLength) {
  for (std::size_t length = 0; length < 200; ++length) {
    for (const std::size_t escape_at : {std::size_t{0}, length / 2, length, std::size_t{500}}) {
      std::string raw(length, 'a');
      if (escape_at <= length) raw.insert(escape_at, escape_at % 2 == 0 ? "\\\"" : "\\\\");
      std::string json = "{\"skipped\":\"";
      json.append(raw).append("\",\"after\":1}");
      ASSERT_EQ(outcome(json, std::numeric_limits<std::size_t>::max()), "{skipped:_,after:1,}")
          << "length " << length << ", escape at " << escape_at;
    }
  }
}

// Returns `pattern` with each '#' replaced by `number`.
std::string withNumber(std::string_view pattern, std::string_view number) {
  std::string out;
  for (const char c : pattern) {
    if (c == '#') {
      out.append(number);
    } else {
      out += c;
    }
  }
  return out;
}

// A number or a literal, read or skipped, ends at each byte that may follow it, whether many
// bytes are held after it or few; its length crosses the sixteen that the search looks at a step.
TEST(Reader, ScalarsEndAtEachByteThatMayFollowThem) {
  // '#' stands for the number; the text after it is longer than a step.
  constexpr Case kShapes[] = {
      {"space", R"([# ,"0123456789abcdef"])", R"([#,"0123456789abcdef",])"},
      {"tab", "[#\t,\"0123456789abcdef\"]", R"([#,"0123456789abcdef",])"},
      {"line feed", "[#\n,\"0123456789abcdef\"]", R"([#,"0123456789abcdef",])"},
      {"carriage return", "[#\r,\"0123456789abcdef\"]", R"([#,"0123456789abcdef",])"},
      {"comma", R"([#,"0123456789abcdef"])", R"([#,"0123456789abcdef",])"},
      {"bracket", R"([[#],"0123456789abcdef"])", R"([[#,],"0123456789abcdef",])"},
      {"brace", R"([{"a":#},"0123456789abcdef"])", R"([{a:#,},"0123456789abcdef",])"},
      {"skipped, comma", R"({"skipped":#,"b":"0123456789abcdef"})",
       R"({skipped:_,b:"0123456789abcdef",})"},
      {"skipped, at the end", "{\"skipped\":#\t}", "{skipped:_,}"},
      {"skipped literal", R"({"skipped":false,"b":"0123456789abcdef#"})",
       R"({skipped:_,b:"0123456789abcdef#",})"},
      {"top level", "# ", "#"},
  };
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string number(length, '7');
    for (const Case& c : kShapes) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(length);
      for (const std::size_t chunk : kChunkSizes) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(outcome(withNumber(c.json, number), chunk), withNumber(c.want, number));
      }
    }
  }
}

// A read failure ends the walk where it happens: the cursor stops, and finish() returns the
// failure unchanged.
// A key ends at its closing quote whatever its length: shorter than the sixteen bytes looked at
// first, as long, or longer, and with an escape before, at or after the sixteenth byte. Members
// follow one another without blanks, and a long text after them keeps many bytes held.
TEST(Reader, KeysEndAtTheirQuoteAcrossTheFirstSixteenBytes) {
  const std::string kTail = R"("t":"0123456789abcdef0123456789abcdef"})";
  constexpr std::size_t kLengths[] = {1, 14, 15, 16, 17, 31, 32, 33};
  for (const std::size_t length : kLengths) {
    for (std::size_t escape_at = 0; escape_at <= length; ++escape_at) {
      // escape_at == length stands for a key without an escape.
      std::string key(length, 'k');
      std::string want_key = key;
      if (escape_at < length) {
        key.replace(escape_at, 1, "\\n");
        want_key = key + "(escaped)";
      }
      std::string json = R"({"a":1,")";
      json.append(key).append(R"(":2,)").append(kTail);
      std::string want = "{a:1,";
      want.append(want_key).append(":2,t:\"0123456789abcdef0123456789abcdef\",}");
      SCOPED_TRACE(json);
      for (const std::size_t chunk : kChunkSizes) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(outcome(json, chunk), want);
      }
    }
  }
}

TEST(Reader, ReadFailurePassesUnchanged) {
  base::MemoryStream stream(R"({"a": 1, "b": 2})", 3);
  stream.failAt(9, base::Error{"connection reset by peer"});
  Reader reader(stream);
  std::string walked;
  walk(reader.cursor(), walked);
  EXPECT_TRUE(reader.cursor().stopped());
  EXPECT_EQ(reader.cursor().peek(), Kind::kNull);
  const base::Result<void> read = reader.finish();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "connection reset by peer");
}

}  // namespace
}  // namespace json
