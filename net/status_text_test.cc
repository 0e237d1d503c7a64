/*
 * Pins down the two ways a status text is made: taken from a status line byte for byte, or built
 * from a code and its standard phrase.
 */
#include "net/status_text.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(StatusText, OfLineKeepsWhatWasSent) {
  EXPECT_EQ(statusTextOfLine("HTTP/1.1 404 Not Found"), "404 Not Found");
  // The run of spaces after the version goes, while the double space inside the phrase and the one
  // at its end stay.
  EXPECT_EQ(statusTextOfLine("HTTP/1.1   403 Rate limit  exceeded "), "403 Rate limit  exceeded ");
  EXPECT_EQ(statusTextOfLine("HTTP/1.0 200"), "200");
}

struct CodeCase {
  int code;
  std::string_view text;
};

// The last four rows have no standard phrase; their text still ends in the separating space.
constexpr CodeCase kCodeCases[] = {
    {200, "200 OK"},
    {204, "204 No Content"},
    {226, "226 IM Used"},
    {308, "308 Permanent Redirect"},
    {413, "413 Request Entity Too Large"},
    {414, "414 Request URI Too Long"},
    {416, "416 Requested Range Not Satisfiable"},
    {418, "418 I'm a teapot"},
    {422, "422 Unprocessable Entity"},
    {451, "451 Unavailable For Legal Reasons"},
    {510, "510 Not Extended"},
    {511, "511 Network Authentication Required"},
    {306, "306 "},
    {419, "419 "},
    {509, "509 "},
    {599, "599 "},
};

TEST(StatusText, OfCodeUsesTheStandardPhrase) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(statusTextOfCode(c.code), c.text);
  }
}

}  // namespace
}  // namespace net
