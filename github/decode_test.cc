/*
 * Checks decodeSearchResult by feeding it JSON through an in-memory stream and comparing what it
 * stores or reports with expected text. Table cases go through runTable to outcome, which decodes
 * into a fresh record and turns either the record or the error into one string. Each case is
 * repeated with several chunk sizes against the same expectation, so a result that depends on
 * where reads cut the input fails. The tests after the tables build their own stream where they
 * need injected read failures, the record left behind by a failure, or answers of several
 * megabytes.
 */
#include "github/decode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "base/memory_stream.h"
#include "base/utf8.h"

namespace github {
namespace {

// The chunk sizes every table case is fed in: whole, then byte by byte and in small pieces.
constexpr std::size_t kChunkSizes[] = {std::numeric_limits<std::size_t>::max(), 1, 2, 7};

// A record as one line of text, naming only what differs from the zero value.
std::string summary(const IssuesSearchResult& result) {
  // The total is printed even when zero, and a missing list, an empty list and a null element each
  // get their own text (items=absent, items=[] and null), because the decoder has to keep them
  // apart. Zero-valued members of an issue are left out, so an issue with nothing stored prints as
  // "{ }", and a stored number 0 looks the same as no number.
  std::ostringstream out;
  out << "total=" << result.TotalCount;
  if (!result.Items) return out.str() + " items=absent";
  out << " items=[";
  // Empty before the first element and a comma afterwards, so the list has no leading or trailing
  // comma.
  const char* separator = "";
  for (const std::unique_ptr<Issue>& issue : *result.Items) {
    out << separator;
    separator = ",";
    // Null elements are legal content of the list and must be caught before the member accesses
    // below dereference the pointer.
    if (!issue) {
      out << "null";
      continue;
    }
    out << "{";
    if (issue->Number != 0) out << " n=" << issue->Number;
    if (!issue->HTMLURL.empty()) out << " url=" << issue->HTMLURL;
    if (!issue->Title.empty()) out << " title=" << issue->Title;
    if (!issue->State.empty()) out << " state=" << issue->State;
    if (!issue->User.Login.empty()) out << " login=" << issue->User.Login;
    if (!issue->User.HTMLURL.empty()) out << " user_url=" << issue->User.HTMLURL;
    // The zero test is separate from the seconds value: a stored 1970-01-01T00:00:00Z is not zero
    // and prints as created=0, which the case "created_at with offset" relies on.
    if (!issue->CreatedAt.isZero()) out << " created=" << issue->CreatedAt.unix_seconds;
    if (!issue->Body.empty()) out << " body=" << issue->Body;
    out << " }";
  }
  return out.str() + "]";
}

// Decodes `json` fed in chunks of `chunk` bytes; returns the summary or "error: " + message.
std::string outcome(std::string_view json, std::size_t chunk) {
  base::MemoryStream body(json, chunk);
  // A new record for each call, since the decoder requires an empty one and would otherwise mix in
  // members from an earlier run.
  IssuesSearchResult result;
  const base::Result<void> decoded = decodeSearchResult(body, result);
  return decoded ? summary(result) : "error: " + decoded.error().message;
}

// One row of a table. The comparison with want is exact, so a change in the wording of a message
// or in the format of summary breaks rows here.
struct Case {
  std::string_view name;
  std::string_view json;
  std::string_view want;  // the summary, or "error: " and the whole message
};

// The two nested traces put the case name and chunk size into a failure message. EXPECT_EQ lets
// the loop go on, so one run reports each failing combination.
void runTable(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : kChunkSizes) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(outcome(c.json, chunk), c.want);
    }
  }
}

// Input that ends before a value begins gives "EOF"; once a value has begun, it gives "unexpected
// EOF". Reading failures outrank the other two kinds even when they come later: in "cut after a
// mismatch" the string for total_count is already a mismatch, yet the end of input inside items is
// what gets reported. The decoder therefore has to keep scanning to the end of the value after
// such a failure. Text after a complete value, valid or not, has no effect.
constexpr Case kReadingCases[] = {
    {"empty", "", "error: EOF"},
    {"whitespace only", " \t\r\n ", "error: EOF"},
    {"cut inside the object", R"({"total_count":1)", "error: unexpected EOF"},
    {"cut after a mismatch", R"({"total_count":"x","items":[)", "error: unexpected EOF"},
    {"garbage after the object", R"({"total_count":5} {"total_count":6} garbage)",
     "total=5 items=absent"},
    {"null", "null", "total=0 items=absent"},
    {"null with trailing text", "null garbage", "total=0 items=absent"},
    {"syntax beats a date-time failure", R"({"items":[{"created_at":5}],})",
     "error: invalid character '}' looking for beginning of object key string"},
    {"fault inside a skipped member", R"({"x":[1, 2\], "total_count":1})",
     "error: invalid character '\\\\' after array element"},
    {"syntax beats a mismatch", R"({"total_count":"x",]})",
     "error: invalid character ']' looking for beginning of object key string"},
};

TEST(DecodeSearchResult, Reading) { runTable(kReadingCases); }

// Repeated members build on what is stored. A second user object overwrites login and keeps
// html_url; a second items array fills existing elements by position and drops the surplus, so two
// numbered items followed by one titled item leave { n=1 title=x }. Null empties items and
// replaces an element, but leaves user, texts and numbers as they were. In the "long s" row the
// literal is split before "er" because a hex escape would otherwise take in the e as another
// digit.
constexpr Case kStoringCases[] = {
    {"members", R"({"total_count":2,"incomplete_results":false,"items":[{"number":7,
      "html_url":"https://h/7","title":"T","state":"open","user":{"login":"u",
      "html_url":"https://h/u","id":1},"created_at":"1970-01-01T00:01:00Z","body":"B",
      "labels":[{"name":"x"}],"reactions":{"+1":0}}]})",
     "total=2 items=[{ n=7 url=https://h/7 title=T state=open login=u user_url=https://h/u "
     "created=60 body=B }]"},
    {"names in other cases",
     R"({"ITEMS":[{"NUMBER":3,"HTML_URL":"u","Title":"t"}],"Total_Count":4})",
     "total=4 items=[{ n=3 url=u title=t }]"},
    {"keys near the names", R"({"":1,"Itemz":[],"performed_via_github_app":{},"items":[{
      "titles":"x","html-url":"y","numbeR":5,"USER":{"LOGIN":"l","html_urL":"h"}}]})",
     "total=0 items=[{ n=5 login=l user_url=h }]"},
    {"field names are not keys", R"({"TotalCount":1,"items":[{"HTMLURL":"u","CreatedAt":1}]})",
     "total=0 items=[{ }]"},
    {"long s",
     "{\"item\xC5\xBF\":[{\"\xC5\xBFtate\":\"open\",\"u\xC5\xBF"
     "er\":{\"login\":\"l\"}}]}",
     "total=0 items=[{ state=open login=l }]"},
    {"kelvin sign matches no k-less name", "{\"\xE2\x84\xAAitems\":[]}", "total=0 items=absent"},
    {"other non-ascii folds nothing", "{\"\xC4\xB0tems\":[]}", "total=0 items=absent"},
    {"escaped key", R"({"tot\u0061l_count":3,"\u0069tems":[]})", "total=3 items=[]"},
    {"repeated number", R"({"items":[{"number":1,"Number":2}]})", "total=0 items=[{ n=2 }]"},
    {"users merge", R"({"items":[{"user":{"login":"a","html_url":"x"},"user":{"login":"b"}}]})",
     "total=0 items=[{ login=b user_url=x }]"},
    {"user null", R"({"items":[{"user":{"login":"a"},"user":null}]})",
     "total=0 items=[{ login=a }]"},
    {"items reused by position", R"({"items":[{"number":1},{"number":2}],"items":[{"title":"x"}]})",
     "total=0 items=[{ n=1 title=x }]"},
    {"items extended", R"({"items":[{"number":1}],"items":[{"title":"x"},{"number":2}]})",
     "total=0 items=[{ n=1 title=x },{ n=2 }]"},
    {"items null", R"({"items":[{"number":1}],"items":null})", "total=0 items=absent"},
    {"items empty", R"({"items":[]})", "total=0 items=[]"},
    {"null element", R"({"items":[{"number":1},null]})", "total=0 items=[{ n=1 },null]"},
    {"null element replaces", R"({"items":[{"number":1}],"items":[null]})", "total=0 items=[null]"},
    {"texts null stay empty", R"({"items":[{"title":null,"body":null,"number":null}]})",
     "total=0 items=[{ }]"},
    {"smallest integer", R"({"total_count":-9223372036854775808})",
     "total=-9223372036854775808 items=absent"},
    {"largest integer", R"({"total_count":9223372036854775807})",
     "total=9223372036854775807 items=absent"},
    {"minus zero", R"({"total_count":-0})", "total=0 items=absent"},
    {"created_at null", R"({"items":[{"created_at":null}]})", "total=0 items=[{ }]"},
    {"created_at with offset", R"({"items":[{"created_at":"1970-01-01T01:00:00+01:00"}]})",
     "total=0 items=[{ created=0 }]"},
    {"escapes in text", R"({"items":[{"title":"a\"b\\c\/d\te\u00e9\ud83d\ude00"}]})",
     "total=0 items=[{ title=a\"b\\c/d\te\xC3\xA9\xF0\x9F\x98\x80 }]"},
    {"invalid bytes in text", "{\"items\":[{\"title\":\"a\xFF\xC0\xAF\"}]}",
     "total=0 items=[{ title=a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD }]"},
    {"deep value skipped", R"({"x":[[[{"items":[{"a":[1,{"b":"]}"}]}]}]]],"total_count":1})",
     "total=1 items=absent"},
};

TEST(DecodeSearchResult, Storing) { runTable(kStoringCases); }

// A message names the innermost record, then the path to the field, as in User.Items.User.Login.
// The number's text appears when a number cannot be held by an integer field, so 1.0 and 1e3 are
// refused although their values are whole. Among mismatches the first in the input wins, but a
// date-time failure outranks even an earlier one. In the last row the date-time is parsed from the
// raw text, so the escape stays a backslash where "-" is expected, and quoting doubles that
// backslash in the message.
constexpr Case kMismatchCases[] = {
    {"top-level array", "[]",
     "error: json: cannot unmarshal array into top-level value of type github::IssuesSearchResult"},
    {"top-level number", " 12 ",
     "error: json: cannot unmarshal number into top-level value of type "
     "github::IssuesSearchResult"},
    {"top-level string", R"("x")",
     "error: json: cannot unmarshal string into top-level value of type "
     "github::IssuesSearchResult"},
    {"top-level bool", "true",
     "error: json: cannot unmarshal bool into top-level value of type github::IssuesSearchResult"},
    {"total as string", R"({"total_count":"5"})",
     "error: json: cannot unmarshal string into record field IssuesSearchResult.total_count of "
     "type std::int64_t"},
    {"total with fraction", R"({"total_count":1.0})",
     "error: json: cannot unmarshal number 1.0 into record field IssuesSearchResult.total_count "
     "of type std::int64_t"},
    {"total with exponent", R"({"total_count":1e3})",
     "error: json: cannot unmarshal number 1e3 into record field IssuesSearchResult.total_count "
     "of type std::int64_t"},
    {"total too large", R"({"total_count":9223372036854775808})",
     "error: json: cannot unmarshal number 9223372036854775808 into record field "
     "IssuesSearchResult.total_count of type std::int64_t"},
    {"total too small", R"({"total_count":-9223372036854775809})",
     "error: json: cannot unmarshal number -9223372036854775809 into record field "
     "IssuesSearchResult.total_count of type std::int64_t"},
    {"items as object", R"({"items":{}})",
     "error: json: cannot unmarshal object into record field IssuesSearchResult.Items of type "
     "github::IssueList"},
    {"string element", R"({"items":["x"]})",
     "error: json: cannot unmarshal string into record field IssuesSearchResult.Items of type "
     "github::Issue"},
    {"array element", R"({"items":[[]]})",
     "error: json: cannot unmarshal array into record field IssuesSearchResult.Items of type "
     "github::Issue"},
    {"number as string", R"({"items":[{"number":"1"}]})",
     "error: json: cannot unmarshal string into record field Issue.Items.Number of type "
     "std::int64_t"},
    {"body as number", R"({"items":[{"body":5}]})",
     "error: json: cannot unmarshal number into record field Issue.Items.Body of type std::string"},
    {"title as bool", R"({"items":[{"title":false}]})",
     "error: json: cannot unmarshal bool into record field Issue.Items.Title of type std::string"},
    {"user as string", R"({"items":[{"user":"octocat"}]})",
     "error: json: cannot unmarshal string into record field Issue.Items.User of type "
     "github::User"},
    {"login as number", R"({"items":[{"user":{"login":5}}]})",
     "error: json: cannot unmarshal number into record field User.Items.User.Login of type "
     "std::string"},
    {"user url as array", R"({"items":[{"user":{"html_url":[]}}]})",
     "error: json: cannot unmarshal array into record field User.Items.User.html_url of type "
     "std::string"},
    {"first mismatch wins", R"({"items":[{"title":{}},{"state":1}],"total_count":"x"})",
     "error: json: cannot unmarshal object into record field Issue.Items.Title of type "
     "std::string"},
    {"created_at not a string", R"({"items":[{"created_at":5}]})",
     "error: github::decodeDateTime: input is not a JSON string"},
    {"date-time failure beats an earlier mismatch",
     R"({"total_count":"x","items":[{"created_at":{"a":1}}]})",
     "error: github::decodeDateTime: input is not a JSON string"},
    {"date-time failure stops decoding", R"({"items":[{"created_at":true}],"total_count":"x"})",
     "error: github::decodeDateTime: input is not a JSON string"},
    {"created_at invalid", R"({"items":[{"created_at":"2023-02-29T00:00:00Z"}]})",
     "error: parsing time \"2023-02-29T00:00:00Z\": day out of range"},
    {"created_at escape not interpreted",
     R"({"items":[{"created_at":"2024\u002d01-01T00:00:00Z"}]})",
     "error: parsing time \"2024\\\\u002d01-01T00:00:00Z\" as \"YYYY-MM-DDThh:mm:ss[.s]TZD\": "
     "cannot parse \"\\\\u002d01-01T00:00:00Z\" as \"-\""},
};

TEST(DecodeSearchResult, Mismatches) { runTable(kMismatchCases); }

// What a failed decode leaves in the record, which its caller then drops.
TEST(DecodeSearchResult, WhatAFailureLeaves) {
  // Here a failed decode is judged by the record and not by its message, so outcome cannot serve:
  // it discards the record on failure.
  struct LeftCase {
    std::string_view name, json, left;
  };
  // In the date-time row the number before created_at survives, while the title after it and the
  // whole second item are not stored. In the mismatch row storing continues: the string "x" still
  // leaves an empty issue in its position, number "3" is skipped but its title is kept, and the
  // total that follows is stored.
  constexpr LeftCase kCases[] = {
      {"reading failure: nothing", R"({"total_count":3,"items":[{"number":1}],"x":[1,]})",
       "total=0 items=absent"},
      {"date-time failure: what came before it",
       R"({"total_count":3,"items":[{"number":1,"created_at":5,"title":"t"},{"number":2}]})",
       "total=3 items=[{ n=1 }]"},
      {"type mismatch: all but the mismatched values",
       R"({"items":[{"number":1},"x",{"number":"3","title":"t"}],"total_count":4})",
       "total=4 items=[{ n=1 },{ },{ title=t }]"},
  };
  for (const LeftCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : kChunkSizes) {
      SCOPED_TRACE(chunk);
      base::MemoryStream body(c.json, chunk);
      IssuesSearchResult result;
      // The record is inspected after the failure, so this must be an expectation on the call
      // itself and the same result object must be used below.
      EXPECT_FALSE(decodeSearchResult(body, result));
      EXPECT_EQ(summary(result), c.left);
    }
  }
}

TEST(DecodeSearchResult, DepthLimit) {
  // Exactly 10000 open arrays are accepted by the reader, so the complaint is about the type of
  // the value and not its depth.
  const std::string deepest = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_EQ(outcome(deepest, 4096),
            "error: json: cannot unmarshal array into top-level value of type "
            "github::IssuesSearchResult");
  // The limit also holds inside members that no field takes. The enclosing object counts as one
  // level, so the 10000th bracket already opens level 10001 and is refused.
  const std::string too_deep_in_skipped_member =
      R"({"ignored":)" + std::string(10001, '[') + std::string(10001, ']') + "}";
  EXPECT_EQ(outcome(too_deep_in_skipped_member, 4096),
            "error: invalid character '[' exceeded max depth");
  // One object plus 9999 arrays makes 10000 levels, the deepest nesting allowed. Together with the
  // case above this shows that objects and arrays share one count.
  const std::string objects = R"({"a":)" + std::string(9999, '[') + std::string(9999, ']') + "}";
  EXPECT_EQ(outcome(objects, 1), "total=0 items=absent");
}

TEST(DecodeSearchResult, StopsReadingAtTheClosingBrace) {
  const std::string_view json = R"({"total_count":1})";
  for (const std::size_t chunk : kChunkSizes) {
    base::MemoryStream body(json.substr(0), chunk);
    // The failure waits right behind the last byte, at offset 17. With the small chunks too, the
    // decoder must recognise the closing brace as the end and not ask for more, or it would report
    // this error.
    body.failAt(json.size(), base::Error{"must not be read"});
    IssuesSearchResult result;
    EXPECT_TRUE(decodeSearchResult(body, result));
    EXPECT_EQ(result.TotalCount, 1);
  }
}

TEST(DecodeSearchResult, ReadFailurePassesUnchanged) {
  const std::string_view json = R"({"total_count":1,"items":[]})";
  // Failing inside the first key, and after total_count and the start of items were stored.
  for (const std::size_t fail_at : {std::size_t{10}, std::size_t{27}}) {
    SCOPED_TRACE(fail_at);
    base::MemoryStream body(json, 3);
    body.failAt(fail_at, base::Error{"connection reset by peer"});
    IssuesSearchResult result;
    const base::Result<void> decoded = decodeSearchResult(body, result);
    EXPECT_FALSE(decoded);
    if (!decoded) {
      EXPECT_EQ(decoded.error().message, "connection reset by peer");
    }
    EXPECT_EQ(result.TotalCount, 0);  // a reading failure clears what was stored
    EXPECT_FALSE(result.Items.has_value());
  }
}

// An answer many times the size of the read buffer, with escapes, keys and numbers cut at every
// kind of place by the reads, and one body longer than everything around it, so that the buffer
// both drops what was stored and grows while a value is still arriving.
std::string largeAnswer(std::size_t items, std::size_t long_body_at) {
  // The spaces after colons and the line breaks between items are part of the input, so whitespace
  // is also cut by the reads.
  std::string json = R"({"total_count": 123456, "incomplete_results": false, "items": [)";
  for (std::size_t i = 0; i < items; ++i) {
    if (i > 0) json += ",\n  ";
    const std::string body =
        i == long_body_at ? std::string(3 << 20, 'b') : std::string(i % 977, 'x') + "\\u00e9\\n";
    json +=
        R"({"url": "https://api.github.com/x", "number": )" + std::to_string(i + 1) +
        R"(, "title": "T\u00edtulo )" + std::to_string(i) + R"(", "user": {"login": "u)" +
        std::to_string(i % 13) +
        R"(", "id": 1, "html_url": "https://github.com/u"}, "labels": [{"id": 1, "name": "bug"}],)" +
        R"( "state": "open", "created_at": "2024-01-02T03:04:05Z", "body": ")" + body + "\"}";
  }
  return json + "]}";
}

TEST(DecodeSearchResult, AnswerLargerThanTheReadBuffer) {
  constexpr std::size_t kItems = 3000;
  const std::string json = largeAnswer(kItems, 1500);
  std::string whole;
  // The first size offers the whole answer at once. The others do not divide the record lengths
  // evenly, so the cuts shift from record to record.
  for (const std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{4093},
                                  std::size_t{65537}, std::size_t{300000}}) {
    SCOPED_TRACE(chunk);
    base::MemoryStream body(json, chunk);
    IssuesSearchResult result;
    EXPECT_TRUE(decodeSearchResult(body, result));
    // Nothing follows the closing brace, so a complete decode has taken exactly the whole input.
    EXPECT_EQ(body.consumed(), json.size());
    EXPECT_TRUE(result.Items);
    // Expectations do not stop the test, so the loop must skip this chunk size before an absent
    // list is dereferenced. The size check below guards back() and index 1500 in the same way.
    if (!result.Items) continue;
    EXPECT_EQ(result.Items->size(), kItems);
    if (result.Items->size() != kItems) continue;
    EXPECT_EQ(result.TotalCount, 123456);
    const Issue& last = *result.Items->back();
    EXPECT_EQ(last.Number, 3000);
    EXPECT_EQ(last.Title, "T\xC3\xADtulo 2999");
    // For the last index, 2999, the remainder by 13 is 9, and by 977 it is 68, which gives login
    // u9 and a body of 68 letters before the accented letter.
    EXPECT_EQ(last.User.Login, "u9");
    EXPECT_EQ(last.Body, std::string(2999 % 977, 'x') + "\xC3\xA9\n");
    EXPECT_EQ((*result.Items)[1500]->Body, std::string(3 << 20, 'b'));
    // The first successful round supplies the reference text. A summary begins with "total=", so
    // an empty string can mean only that no round has set it yet.
    if (whole.empty()) {
      whole = summary(result);
    } else {
      // Comparing with == keeps a failure from printing two strings of more than 3 MiB each.
      EXPECT_TRUE(summary(result) == whole);  // the same records, however the answer arrives
    }
  }
}

TEST(DecodeSearchResult, FaultAfterManyStoredItemsLeavesNothingStored) {
  std::string json = largeAnswer(2000, 0);
  // The answer ends in "]}", so inserting two characters before the end gives "},]]}". After the
  // added comma a value must follow, and the bracket found there is the fault.
  json.insert(json.size() - 2, ",]");  // a trailing comma, far behind the items stored by then
  for (const std::size_t chunk : {std::numeric_limits<std::size_t>::max(), std::size_t{8191}}) {
    SCOPED_TRACE(chunk);
    base::MemoryStream body(json, chunk);
    IssuesSearchResult result;
    const base::Result<void> decoded = decodeSearchResult(body, result);
    EXPECT_FALSE(decoded);
    if (!decoded) {
      EXPECT_EQ(decoded.error().message, "invalid character ']' looking for beginning of value");
    }
    // Clearing has to reach the total and all 2000 items, although the input they came from was
    // read long before the fault.
    EXPECT_EQ(summary(result), "total=0 items=absent");
  }
}

TEST(DecodeSearchResult, TopLevelScalarEndsAtTheByteAfterIt) {
  // A read failure after "null" counts: the value ends only at the next byte or the end.
  base::MemoryStream body("null");
  // All four letters arrive before the failure. Unlike a closing brace, the last letter of a bare
  // word does not end the value by itself, so one more read is needed. A normal end of input there
  // is accepted, as the "null" row of the reading table shows.
  body.failAt(4, base::Error{"reset"});
  IssuesSearchResult result;
  const base::Result<void> decoded = decodeSearchResult(body, result);
  // An assertion, because the next line reads the error, which a successful result does not hold.
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message, "reset");
}

}  // namespace
}  // namespace github
