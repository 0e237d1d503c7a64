/*
 * Writes bytes to a file descriptor until none are left, and turns errno values into text for the
 * errors.
 */
#include "platform/stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

base::Result<void> FileOutputStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal interrupted the call before any byte was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return base::Error{"write " + name_ + ": " + systemErrorText(errno)};
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

FileOutputStream& standardOutput() {
  static FileOutputStream stream(STDOUT_FILENO, "/dev/stdout");
  return stream;
}

std::string systemErrorText(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  // Copied because the text may lie in the local buffer, which ends with this function.
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

void ignoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
