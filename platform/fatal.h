// The fatal log line: the one line on standard error that ends a failed run.
#ifndef ISSUE_REPORT_PLATFORM_FATAL_H_
#define ISSUE_REPORT_PLATFORM_FATAL_H_

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

// Returns "YYYY/MM/DD hh:mm:ss message", ending in one line feed.
std::string fatalLine(const LocalTime& time, std::string_view message);

// Writes the fatal log line for `message` to standard error in one write, whose failure is
// ignored, and ends the process at once with status 1, waiting for nothing.
[[noreturn]] void fatal(std::string_view message);

// Ends the process at once with `status`, waiting for nothing.
[[noreturn]] void exitNow(int status);

// Returns the start of the report of a failure at start-up: "issue-report: start-up failed: ",
// the message and an empty line.
std::string startupFailureHead(std::string_view message);

// Reports a failure at start-up, before the run: startupFailureHead and a trace of the calls that
// led here, on standard error; then ends the process with status 2.
[[noreturn]] void startupFailure(std::string_view message);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_FATAL_H_
