#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ascii.h"
#include "platform/stream.h"

namespace platform {

FileOutputStream::FileOutputStream(FileHandle file, std::string name)
    : file_(file), name_(std::move(name)) {}

base::Result<void> FileOutputStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return base::Error{"write " + name_ + ": " + systemErrorText(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

namespace {
bool standard_output_closed = false;
}  // namespace

void guardStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) standard_output_closed = true;
    // The lowest free number is this one, as the lower ones are open by now.
    [[maybe_unused]] const int reopened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  }
}

FileOutputStream& standardOutput() {
  static FileOutputStream stream(standard_output_closed ? -1 : STDOUT_FILENO, "/dev/stdout");
  return stream;
}

std::string systemErrorText(SystemErrorCode error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  return std::string(base::trimLineEnd(text));
}

void ignoreBrokenPipeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace platform
