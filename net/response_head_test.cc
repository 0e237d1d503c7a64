/*
 * Feeds response heads to ResponseHead one line at a time and then compares everything it reports.
 * Each row starts with a fresh object, so what one head leaves behind for the next shows only in
 * rows that hold several heads.
 */
#include "net/response_head.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace net {
namespace {

// The messages are spelled out here, so a change of wording in the fault texts makes the table
// fail.
constexpr const char* kNotALength = "the response's Content-Length is not a length in bytes";
constexpr const char* kLengthsDiffer = "the response's Content-Length values differ";

// A row expects a complete head or a fault, or neither while the final head has not ended, but
// never both.
struct Want {
  bool complete;
  const char* fault;  // null: none
  int status;
  std::string_view status_text, location;
  bool gzip;
};

struct HeadCase {
  std::string_view name;
  std::string_view head;  // lines, each ending in "\n"
  Want want;
};

// An HTTP/1.x status text is the line after the version and its spaces, so inner and trailing
// spaces stay. For HTTP/2 it is rebuilt from the code, and 299 has no phrase, which leaves "299 "
// with its space. "200OK" still gives 200 because only the first three characters are read as the
// code. The bad length under status 103 is forgotten because an informational head ends before its
// fault is looked at, and the next status line resets the lengths.
constexpr HeadCase kCases[] = {
    {"http/1.1, fields in any letter case",
     "HTTP/1.1 302 Found\nLOCATION:  /next\t\ncontent-encoding: GZip\nContent-Length: 0\n\n",
     {true, nullptr, 302, "302 Found", "/next", true}},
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
     {true, nullptr, 200, "200 OK", "", false}},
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
     {true, nullptr, 200, "200 OK", "", false}},
    {"lengths that differ",
     "HTTP/1.1 200 OK\nContent-Length: 5\nContent-Length: 6\n\n",
     {false, kLengthsDiffer, 200, "200 OK", "", false}},
    {"a length with a tail",
     "HTTP/1.1 200 OK\nContent-Length: 229x\n\n",
     {false, kNotALength, 200, "200 OK", "", false}},
    {"a bad length in an informational head is forgotten",
     "HTTP/1.1 103 Early Hints\nContent-Length: x\n\nHTTP/1.1 200 OK\n\n",
     {true, nullptr, 200, "200 OK", "", false}},
    {"the phrase run into the code",
     "HTTP/1.1 200OK\n\n",
     {true, nullptr, 200, "200OK", "", false}},
    {"a status line without a code", "HTTP/1.1 OK\n\n", {true, nullptr, 0, "OK", "", false}},
};

TEST(ResponseHead, Table) {
  for (const HeadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ResponseHead head;
    bool taken = true;
    std::string_view rest = c.head;
    // The blank line that ends a head reaches take() as an empty text. The loop stops once take()
    // refuses.
    for (std::size_t end; taken && (end = rest.find('\n')) != std::string_view::npos;) {
      taken = head.take(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    const Want& want = c.want;
    EXPECT_EQ(taken, want.fault == nullptr);
    EXPECT_EQ(head.complete(), want.complete);
    // EXPECT_STREQ takes two null pointers as equal, which covers the rows without a fault.
    EXPECT_STREQ(head.fault(), want.fault);
    EXPECT_EQ(head.status(), want.status);
    EXPECT_EQ(head.statusText(), want.status_text);
    EXPECT_EQ(head.location(), want.location);
    EXPECT_EQ(head.gzip(), want.gzip);
  }
}

}  // namespace
}  // namespace net
