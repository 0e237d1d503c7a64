/*
 * Checks the two text builders against exact strings, and fatal itself by its exit status and its
 * output on standard error.
 */
#include "platform/fatal.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct LineCase {
  std::string_view name;
  LocalTime time;
  std::string_view message;
  std::string_view line;
};

// The last two rows mark the edges: an empty message keeps the space after the stamp, and a final
// carriage return does not count as a line end, so a line feed still follows it.
constexpr LineCase kLineCases[] = {
    {"fields below ten padded", {2024, 3, 3, 9, 5, 7}, "boom", "2024/03/03 09:05:07 boom\n"},
    {"two-digit fields", {2026, 12, 15, 23, 59, 58}, "x", "2026/12/15 23:59:58 x\n"},
    {"short year padded", {812, 1, 1, 0, 0, 0}, "x", "0812/01/01 00:00:00 x\n"},
    {"line feed not doubled", {2024, 3, 3, 9, 5, 7}, "boom\n", "2024/03/03 09:05:07 boom\n"},
    {"empty message", {2024, 3, 3, 9, 5, 7}, "", "2024/03/03 09:05:07 \n"},
    {"inner line feeds kept", {2024, 3, 3, 9, 5, 7}, "a\nb\r", "2024/03/03 09:05:07 a\nb\r\n"},
};

TEST(FatalLine, Table) {
  for (const LineCase& c : kLineCases) {
    // Names the row in a failure message, since all rows share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fatalLine(c.time, c.message), c.line);
  }
}

TEST(StartupFailureHead, MessageThenAnEmptyLine) {
  EXPECT_EQ(startupFailureHead("no template"), "issue-report: start-up failed: no template\n\n");
}

// EXPECT_EXIT runs the call in a child process, because fatal never returns.
TEST(FatalDeathTest, WritesOneLineAndExitsWithOne) {
  // Dots for the stamp's digits (FatalLine.Table checks them): GoogleTest's regular expressions
  // on Windows have no classes.
  EXPECT_EXIT(fatal("search query failed: 404 Not Found"), ::testing::ExitedWithCode(1),
              "^..../../.. ..:..:.. search query failed: 404 Not Found\n$");
}

}  // namespace
}  // namespace platform
