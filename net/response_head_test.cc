#include "net/response_head.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace net {
namespace {

constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";
constexpr const char* kBadStatusLine = "the response's status line is malformed";
constexpr const char* kBadCoding = "the response's Transfer-Encoding is other than chunked";
constexpr std::uint64_t kNone = ~std::uint64_t{0};  // no declared length

struct Want {
  bool complete;
  const char* fault;  // null: none
  int status;
  std::string_view status_text, location;
  bool gzip;
  bool chunked = false;
  std::uint64_t length = kNone;  // the declared length
};

struct HeadCase {
  std::string_view name;
  std::string_view head;  // lines, each ending in "\n"
  Want want;
};

constexpr HeadCase kCases[] = {
    {"http/1.1, fields in any letter case",
     "HTTP/1.1 302 Found\nLOCATION:  /next\t\ncontent-encoding: GZip\nContent-Length: 0\n\n",
     {true, nullptr, 302, "302 Found", "/next", true, false, 0}},
    {"the reason phrase as sent",
     "HTTP/1.1   404   Not  Found  \n\n",
     {true, nullptr, 404, "404   Not  Found  ", "", false}},
    {"h2: the standard phrase",
     "HTTP/2 204 \n\n",
     {true, nullptr, 204, "204 No Content", "", false}},
    {"h2, a code without a phrase", "HTTP/2 299 \n\n", {true, nullptr, 299, "299 ", "", false}},
    {"informational heads passed over",
     "HTTP/1.1 100 Continue\nLocation: /early\n\nHTTP/1.1 103 Early Hints\n"
     "Content-Encoding: gzip\n\nHTTP/1.1 200 OK\nContent-Length: 2\n\n",
     {true, nullptr, 200, "200 OK", "", false, false, 2}},
    {"an informational head alone is not the end",
     "HTTP/1.1 100 Continue\n\n",
     {false, nullptr, 100, "100 Continue", "", false}},
    {"not yet ended",
     "HTTP/1.1 200 OK\nLocation: /x\n",
     {false, nullptr, 200, "200 OK", "/x", false}},
    {"another encoding",
     "HTTP/2 200 \nContent-Encoding: br\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
    {"the last encoding named",
     "HTTP/2 200 \nContent-Encoding: gzip\nContent-Encoding: identity\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
    {"fields whose names only begin like ours",
     "HTTP/1.1 200 OK\nLocations: /x\nContent-Length-Extra: x\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
    {"lengths that agree",
     "HTTP/1.1 200 OK\nContent-Length: 5\ncontent-length: 5, 5\n\n",
     {true, nullptr, 200, "200 OK", "", false, false, 5}},
    {"lengths that differ",
     "HTTP/1.1 200 OK\nContent-Length: 5\nContent-Length: 6\n\n",
     {false, kLengthsDiffer, 200, "200 OK", "", false}},
    {"a length with a tail",
     "HTTP/1.1 200 OK\nContent-Length: 229x\n\n",
     {false, kNotALength, 200, "200 OK", "", false}},
    {"a bad length in an informational head is forgotten",
     "HTTP/1.1 103 Early Hints\nContent-Length: x\n\nHTTP/1.1 200 OK\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
    {"h2, a length",
     "HTTP/2 200 \ncontent-length: 285\n\n",
     {true, nullptr, 200, "200 OK", "", false, false, 285}},
    // A status code is three digits, from 100 on, and then a blank or the end of the line.
    {"a code and a tab", "HTTP/1.1 200\tOK\n\n", {true, nullptr, 200, "200\tOK", "", false}},
    {"the highest code", "HTTP/1.1 999 Odd\n\n", {true, nullptr, 999, "999 Odd", "", false}},
    {"the phrase run into the code",
     "HTTP/1.1 200OK\n\n",
     {false, kBadStatusLine, 0, "200OK", "", false}},
    {"four digits", "HTTP/1.1 2000 OK\n\n", {false, kBadStatusLine, 0, "2000 OK", "", false}},
    {"four digits and no phrase",
     "HTTP/1.1 2000\n\n",
     {false, kBadStatusLine, 0, "2000", "", false}},
    {"two digits", "HTTP/1.1 20 OK\n\n", {false, kBadStatusLine, 0, "20 OK", "", false}},
    {"a sign", "HTTP/1.1 +20 OK\n\n", {false, kBadStatusLine, 0, "+20 OK", "", false}},
    {"a letter among the digits",
     "HTTP/1.1 20x OK\n\n",
     {false, kBadStatusLine, 0, "20x OK", "", false}},
    {"a code below 100", "HTTP/1.1 099 OK\n\n", {false, kBadStatusLine, 0, "099 OK", "", false}},
    {"no code", "HTTP/1.1 OK\n\n", {false, kBadStatusLine, 0, "OK", "", false}},
    {"nothing after the version", "HTTP/1.1\n\n", {false, kBadStatusLine, 0, "", "", false}},
    {"a bad code in an informational head",
     "HTTP/1.1 10x Soon\n\nHTTP/1.1 200 OK\n\n",
     {false, kBadStatusLine, 0, "10x Soon", "", false}},
    // Chunked framing alone, which overrides a Content-Length.
    {"chunked, with a length beside it",
     "HTTP/1.1 200 OK\nTransfer-Encoding:  Chunked \nContent-Length: 5\n\n",
     {true, nullptr, 200, "200 OK", "", false, true}},
    {"chunked among empty elements",
     "HTTP/1.1 200 OK\nTransfer-Encoding: ,chunked, \n\n",
     {true, nullptr, 200, "200 OK", "", false, true}},
    {"another coding",
     "HTTP/1.1 200 OK\nTransfer-Encoding: foo\n\n",
     {false, kBadCoding, 200, "200 OK", "", false}},
    {"another coding after chunked",
     "HTTP/1.1 200 OK\nTransfer-Encoding: chunked, foo\n\n",
     {false, kBadCoding, 200, "200 OK", "", false}},
    {"gzip before chunked",
     "HTTP/1.1 200 OK\nTransfer-Encoding: gzip, chunked\n\n",
     {false, kBadCoding, 200, "200 OK", "", false}},
    {"chunked in two fields",
     "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\nTransfer-Encoding: chunked\n\n",
     {false, kBadCoding, 200, "200 OK", "", false}},
    {"an empty Transfer-Encoding",
     "HTTP/1.1 200 OK\nTransfer-Encoding:\n\n",
     {false, kBadCoding, 200, "200 OK", "", false}},
    {"a coding of an informational head is forgotten",
     "HTTP/1.1 103 Early Hints\nTransfer-Encoding: foo\n\nHTTP/1.1 200 OK\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
};

TEST(ResponseHead, Table) {
  for (const HeadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ResponseHead head;
    bool taken = true;
    std::string_view rest = c.head;
    for (std::size_t end; taken && (end = rest.find('\n')) != std::string_view::npos;) {
      taken = head.take(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    const Want& want = c.want;
    EXPECT_EQ(taken, want.fault == nullptr);
    EXPECT_EQ(head.complete(), want.complete);
    EXPECT_STREQ(head.fault(), want.fault);
    EXPECT_EQ(head.status(), want.status);
    EXPECT_EQ(head.statusText(), want.status_text);
    EXPECT_EQ(head.location(), want.location);
    EXPECT_EQ(head.gzip(), want.gzip);
    EXPECT_EQ(head.chunked(), want.chunked);
    EXPECT_EQ(head.declaredLength().value_or(kNone), want.length);
  }
}

}  // namespace
}  // namespace net
