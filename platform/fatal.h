// The fatal log line: the one line on standard error that ends a failed run.
#ifndef ISSUE_REPORT_PLATFORM_FATAL_H_
#define ISSUE_REPORT_PLATFORM_FATAL_H_

#include <string>
#include <string_view>

namespace platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// Returns the local date and time now (UTC where the local zone cannot be told).
LocalTime localTimeNow();

// Returns "YYYY/MM/DD hh:mm:ss message", ending in one line feed.
std::string fatalLine(const LocalTime& time, std::string_view message);

// Writes the fatal log line for `message` to standard error in one write, whose failure is
// ignored, and ends the process at once with status 1, waiting for nothing.
[[noreturn]] void fatal(std::string_view message);

// Ends the process at once with `status`, waiting for nothing.
[[noreturn]] void exitNow(int status);

// Reports a failure at start-up, before the run: "issue-report: start-up failed: ", the message,
// an empty line and a trace of the calls that led here; then ends the process with status 2.
[[noreturn]] void startupFailure(std::string_view message);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_FATAL_H_
