#include <execinfo.h>
#include <unistd.h>

#include <ctime>

#include "platform/fatal.h"

namespace platform {

LocalTime localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (::localtime_r(&now, &parts) == nullptr) ::gmtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void fatal(std::string_view message) {
  const std::string line = fatalLine(localTimeNow(), message);
  // One write, so the line reaches the stream whole; there is nothing to do if it fails.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  exitNow(1);
}

void exitNow(int status) { ::_exit(status); }

void startupFailure(std::string_view message) {
  std::string report = "issue-report: start-up failed: ";
  report.append(message);
  report.append("\n\n");
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, report.data(), report.size());
  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  exitNow(2);
}

}  // namespace platform
