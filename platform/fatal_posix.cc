#include <execinfo.h>
#include <unistd.h>

#include "platform/fatal.h"

namespace platform {

void fatal(std::string_view message) {
  const std::string line = fatalLine(localTimeNow(), message);
  // One write, so the line reaches the stream whole; there is nothing to do if it fails.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  exitNow(1);
}

void exitNow(int status) { ::_exit(status); }

void startupFailure(std::string_view message) {
  const std::string report = startupFailureHead(message);
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, report.data(), report.size());
  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  exitNow(2);
}

}  // namespace platform
