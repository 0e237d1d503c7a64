/*
 * Feeds response heads line by line to ResponseHead::take and checks what its accessors report
 * afterwards. The cases live in one table, each pairing the raw text of one or more heads with the
 * state expected once feeding stops. A single test walks the table, giving each case a new
 * ResponseHead and ending it at the first refused line or when the text runs out. Refusals are
 * checked as closely as successes: the fault's wording, the status and the other accessors are
 * compared for them too.
 */
#include "net/response_head.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace net {
namespace {

// This and the next text reach fault() by way of ContentLength, whose fault endHead passes on
// unchanged.
constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";
// Inside this unnamed namespace the name hides net::kBadStatusLine, so the wording is pinned here
// on its own: changing the text in the header fails the test until this copy changes too.
constexpr const char* kBadStatusLine = "the response's status line is malformed";
constexpr const char* kBadCoding = "the response's Transfer-Encoding is other than chunked";
// The largest 64-bit value stands in for an empty optional, so no case can use it as a real
// length.
constexpr std::uint64_t kNone = ~std::uint64_t{0};  // no declared length

// The defaults describe a head with nothing notable in it, and a member that a case leaves out is
// still compared, against its default.
struct Want {
  bool complete = false;
  // Also settles what the last take() must return: false exactly when a fault is expected. A head
  // that merely has not ended has complete false and a null fault.
  const char* fault = nullptr;  // null: none
  int status = 0;
  // The status text is expected even of a refused HTTP/1.x line: "HTTP/1.1 200OK" gives status 0
  // but the text "200OK".
  std::string_view status_text{}, location{};
  bool gzip = false;
  bool chunked = false;
  // Stays kNone for a chunked body even with Content-Length: 5 beside it, since declaredLength()
  // checks chunked first.
  std::uint64_t length = kNone;  // the declared length
};

struct HeadCase {
  std::string_view name;
  // A last line without its "\n" would never be fed. An empty line ends a head, and several heads
  // may follow one another.
  std::string_view head;  // lines, each ending in "\n"
  Want want;
};

// Two chunked fields are joined as "chunked,chunked", which counts two elements and is refused,
// while ",chunked, " counts one because blank elements are skipped.
constexpr HeadCase kCases[] = {
    {"http/1.1, fields in any letter case",
     "HTTP/1.1 302 Found\nLOCATION:  /next\t\ncontent-encoding: GZip\nContent-Length: 0\n\n",
     {.complete = true,
      .status = 302,
      .status_text = "302 Found",
      .location = "/next",
      .gzip = true,
      .length = 0}},
    {"the reason phrase as sent",
     "HTTP/1.1   404   Not  Found  \n\n",
     {.complete = true, .status = 404, .status_text = "404   Not  Found  "}},
    {"h2: the standard phrase",
     "HTTP/2 204 \n\n",
     {.complete = true, .status = 204, .status_text = "204 No Content"}},
    {"h2, a code without a phrase",
     "HTTP/2 299 \n\n",
     {.complete = true, .status = 299, .status_text = "299 "}},
    {"informational heads passed over",
     "HTTP/1.1 100 Continue\nLocation: /early\n\nHTTP/1.1 103 Early Hints\n"
     "Content-Encoding: gzip\n\nHTTP/1.1 200 OK\nContent-Length: 2\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK", .length = 2}},
    {"an informational head alone is not the end",
     "HTTP/1.1 100 Continue\n\n",
     {.complete = false, .status = 100, .status_text = "100 Continue"}},
    {"not yet ended",
     "HTTP/1.1 200 OK\nLocation: /x\n",
     {.complete = false, .status = 200, .status_text = "200 OK", .location = "/x"}},
    {"another encoding",
     "HTTP/2 200 \nContent-Encoding: br\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK"}},
    {"the last encoding named",
     "HTTP/2 200 \nContent-Encoding: gzip\nContent-Encoding: identity\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK"}},
    {"fields whose names only begin like ours",
     "HTTP/1.1 200 OK\nLocations: /x\nContent-Length-Extra: x\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK"}},
    {"lengths that agree",
     "HTTP/1.1 200 OK\nContent-Length: 5\ncontent-length: 5, 5\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK", .length = 5}},
    {"lengths that differ",
     "HTTP/1.1 200 OK\nContent-Length: 5\nContent-Length: 6\n\n",
     {.complete = false, .fault = kLengthsDiffer, .status = 200, .status_text = "200 OK"}},
    {"a length with a tail",
     "HTTP/1.1 200 OK\nContent-Length: 229x\n\n",
     {.complete = false, .fault = kNotALength, .status = 200, .status_text = "200 OK"}},
    {"a bad length in an informational head is forgotten",
     "HTTP/1.1 103 Early Hints\nContent-Length: x\n\nHTTP/1.1 200 OK\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK"}},
    {"h2, a length",
     "HTTP/2 200 \ncontent-length: 285\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK", .length = 285}},
    // A status code is three digits, from 100 on, and then a blank or the end of the line.
    {"a code and a tab",
     "HTTP/1.1 200\tOK\n\n",
     {.complete = true, .status = 200, .status_text = "200\tOK"}},
    {"the highest code",
     "HTTP/1.1 999 Odd\n\n",
     {.complete = true, .status = 999, .status_text = "999 Odd"}},
    {"the phrase run into the code",
     "HTTP/1.1 200OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "200OK"}},
    {"four digits",
     "HTTP/1.1 2000 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "2000 OK"}},
    {"four digits and no phrase",
     "HTTP/1.1 2000\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "2000"}},
    {"two digits",
     "HTTP/1.1 20 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "20 OK"}},
    {"a sign",
     "HTTP/1.1 +20 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "+20 OK"}},
    {"a letter among the digits",
     "HTTP/1.1 20x OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "20x OK"}},
    {"a code below 100",
     "HTTP/1.1 099 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "099 OK"}},
    {"no code",
     "HTTP/1.1 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "OK"}},
    {"nothing after the version",
     "HTTP/1.1\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = ""}},
    {"a bad code in an informational head",
     "HTTP/1.1 10x Soon\n\nHTTP/1.1 200 OK\n\n",
     {.complete = false, .fault = kBadStatusLine, .status = 0, .status_text = "10x Soon"}},
    // Chunked framing alone, which overrides a Content-Length.
    {"chunked, with a length beside it",
     "HTTP/1.1 200 OK\nTransfer-Encoding:  Chunked \nContent-Length: 5\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK", .chunked = true}},
    {"chunked among empty elements",
     "HTTP/1.1 200 OK\nTransfer-Encoding: ,chunked, \n\n",
     {.complete = true, .status = 200, .status_text = "200 OK", .chunked = true}},
    {"another coding",
     "HTTP/1.1 200 OK\nTransfer-Encoding: foo\n\n",
     {.complete = false, .fault = kBadCoding, .status = 200, .status_text = "200 OK"}},
    {"another coding after chunked",
     "HTTP/1.1 200 OK\nTransfer-Encoding: chunked, foo\n\n",
     {.complete = false, .fault = kBadCoding, .status = 200, .status_text = "200 OK"}},
    {"gzip before chunked",
     "HTTP/1.1 200 OK\nTransfer-Encoding: gzip, chunked\n\n",
     {.complete = false, .fault = kBadCoding, .status = 200, .status_text = "200 OK"}},
    {"chunked in two fields",
     "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\nTransfer-Encoding: chunked\n\n",
     {.complete = false, .fault = kBadCoding, .status = 200, .status_text = "200 OK"}},
    {"an empty Transfer-Encoding",
     "HTTP/1.1 200 OK\nTransfer-Encoding:\n\n",
     {.complete = false, .fault = kBadCoding, .status = 200, .status_text = "200 OK"}},
    {"a coding of an informational head is forgotten",
     "HTTP/1.1 103 Early Hints\nTransfer-Encoding: foo\n\nHTTP/1.1 200 OK\n\n",
     {.complete = true, .status = 200, .status_text = "200 OK"}},
};

TEST(ResponseHead, Table) {
  for (const HeadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Must be new for each case: beginHead() does not clear the fault, so one refused head would
    // make later cases fail.
    ResponseHead head;
    bool taken = true;
    std::string_view rest = c.head;
    // Testing taken first stops at the refusing line, so after "HTTP/1.1 10x Soon" the 200 head
    // behind it is not fed and status stays 0.
    for (std::size_t end; taken && (end = rest.find('\n')) != std::string_view::npos;) {
      taken = head.take(rest.substr(0, end));
      // Drops the line end too; left in place, it would be found again at position 0 and feed
      // empty lines without end.
      rest.remove_prefix(end + 1);
    }
    const Want& want = c.want;
    EXPECT_EQ(taken, want.fault == nullptr);
    EXPECT_EQ(head.complete(), want.complete);
    // Compares the texts rather than the pointers, and accepts two nulls as equal.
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
