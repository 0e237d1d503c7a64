// Unbuffered writes to the standard streams.
#ifndef ISSUE_REPORT_PLATFORM_STREAM_H_
#define ISSUE_REPORT_PLATFORM_STREAM_H_

#include <string>
#include <string_view>

#include "base/output_stream.h"

namespace platform {

// Writes straight to a file descriptor: every write reaches it at once, whole, or fails with
// "write NAME: " and the operating system's text for the error.
class FileOutputStream final : public base::OutputStream {
 public:
  FileOutputStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  base::Result<void> write(std::string_view bytes) override;

 private:
  int fd_;
  std::string name_;
};

// Makes sure descriptors 0, 1 and 2 stay taken, so that no connection or file opened later can
// become standard output by chance: a closed one is pointed at /dev/null, and standard output
// then keeps failing as closed. Call first thing, before anything opens a descriptor.
void guardStandardStreams();

// Returns standard output, "/dev/stdout".
FileOutputStream& standardOutput();

// Returns the operating system's text for an error number.
std::string systemErrorText(int error_number);

// Makes a write to a closed pipe fail with an error instead of ending the process.
void ignoreBrokenPipeSignal();

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_STREAM_H_
