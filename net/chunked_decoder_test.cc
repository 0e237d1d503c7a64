/*
 * Runs a table of chunked bodies through ChunkedDecoder and checks the data, the end state and the
 * fault that come out. Every body is decoded twice, whole and one byte per call, against the same
 * expectations, so state that fails to carry over between calls shows up as a difference.
 */
#include "net/chunked_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace net {
namespace {

// The wordings are spelled out here instead of taken from chunked_faults, so that a change to a
// message fails the test.
constexpr const char* kSizeNotHex = "a chunk size of the response is not a hexadecimal number";
constexpr const char* kSizeTooLarge = "a chunk size of the response is too large";
constexpr const char* kBadSizeLineEnd = "a chunk size line of the response does not end in CRLF";
constexpr const char* kLongerThanSize = "a chunk of the response is longer than its size";
constexpr const char* kBadTrailer = "a trailer line of the response does not end in CRLF";

struct ChunkCase {
  std::string_view name;
  std::string_view body;
  std::string_view data;  // what comes out, up to the end or the fault
  bool ended;
  const char* fault;  // null: none
};

// The size cases sit at the decoder's two limits. Leading zeros count as digits, so sixteen digits
// with the value 3 pass and seventeen fail. Sixteen f's keep to the digit limit, but the last one
// takes the size past 2^63 - 1. "aA" is 10 * 16 + 10 = 170, and the body stops before its data, so
// there is neither an end nor a fault.
constexpr ChunkCase kCases[] = {
    {"two chunks and the last", "3\r\nabc\r\n0A\r\n0123456789\r\n0\r\n\r\n", "abc0123456789", true,
     nullptr},
    {"bare line feeds", "3\nabc\n0\n\n", "abc", true, nullptr},
    {"extensions and blanks after the size", "3 \t;name=\"v;x\"\r\nabc\r\n0;last\r\n\r\n", "abc",
     true, nullptr},
    {"a trailer section", "1\r\na\r\n0\r\nExpires: never\r\nX: y\r\n\r\n", "a", true, nullptr},
    {"bytes after the end passed over", "1\r\na\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n", "a", true,
     nullptr},
    {"sixteen digits", "0000000000000003\r\nabc\r\n0\r\n\r\n", "abc", true, nullptr},
    {"upper- and lower-case digits", "aA\r\n", "", false, nullptr},
    {"cut inside the data", "5\r\nab", "ab", false, nullptr},
    {"cut before the last chunk", "1\r\na\r\n", "a", false, nullptr},
    {"cut inside the trailer", "0\r\nX: y\r\n", "", false, nullptr},
    {"a letter for a size", "z\r\nabc\r\n0\r\n\r\n", "", false, kSizeNotHex},
    {"a letter after the digits", "3z\r\nabc\r\n", "", false, kSizeNotHex},
    {"a bad size after a good chunk", "1\r\na\r\nzz\r\n", "a", false, kSizeNotHex},
    {"an empty size", "\r\nabc\r\n", "", false, kSizeNotHex},
    {"a sign", "-1\r\nabc\r\n", "", false, kSizeNotHex},
    {"a blank before the size", " 3\r\nabc\r\n", "", false, kSizeNotHex},
    {"seventeen digits", "00000000000000003\r\nabc\r\n", "", false, kSizeTooLarge},
    {"beyond a 64-bit length", "ffffffffffffffff\r\n", "", false, kSizeTooLarge},
    {"a carriage return alone after the size", "3\rabc\r\n", "", false, kBadSizeLineEnd},
    {"data longer than its size", "3\r\nabcd\r\n0\r\n\r\n", "abc", false, kLongerThanSize},
    {"a carriage return alone after the data", "3\r\nabc\rX", "abc", false, kLongerThanSize},
    {"a carriage return alone in the trailer", "0\r\nX: y\rZ", "", false, kBadTrailer},
    {"a carriage return alone ending the body", "0\r\n\rZ", "", false, kBadTrailer},
};

// Each case in one piece, then byte by byte: where the reads end changes nothing.
TEST(ChunkedDecoder, Table) {
  for (const ChunkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const bool bytewise : {false, true}) {
      SCOPED_TRACE(bytewise ? "byte by byte" : "whole");
      // State and fault last as long as the decoder, so each pass needs a new one.
      ChunkedDecoder decoder;
      std::string data;
      bool taken = true;
      if (bytewise) {
        for (std::size_t i = 0; taken && i < c.body.size(); ++i) {
          taken = decoder.take(c.body.substr(i, 1), data);
        }
      } else {
        taken = decoder.take(c.body, data);
      }
      // A body cut short is no fault: take() still returns true, and only ended() tells it from a
      // complete one.
      EXPECT_EQ(taken, c.fault == nullptr);
      EXPECT_EQ(data, c.data);
      EXPECT_EQ(decoder.ended(), c.ended);
      // Compares the text, not the pointers, and takes two nulls as equal, which covers the cases
      // without a fault.
      EXPECT_STREQ(decoder.fault(), c.fault);
    }
  }
}

}  // namespace
}  // namespace net
