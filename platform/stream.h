// Unbuffered writes to the standard streams.
#ifndef ISSUE_REPORT_PLATFORM_STREAM_H_
#define ISSUE_REPORT_PLATFORM_STREAM_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/output_stream.h"
#include "platform/utf16.h"

namespace platform {

#ifdef _WIN32
using FileHandle = void*;               // a HANDLE
using SystemErrorCode = unsigned long;  // GetLastError's
#else
using FileHandle = int;       // a file descriptor
using SystemErrorCode = int;  // errno's
#endif

// Writes straight to an open file: every write reaches it at once, whole, or fails with
// "write NAME: " and the operating system's text for the error. On Windows INVALID_HANDLE_VALUE
// fails every write with "invalid argument" alone; a null handle (a process without the stream)
// fails as the system refuses it, with "write NAME: " and the system's text.
// On Windows a console is written UTF-16 (the bytes converted from UTF-8, a character cut short
// by one write completed by the next); a pipe or a file gets the bytes.
class FileOutputStream final : public base::OutputStream {
 public:
  FileOutputStream(FileHandle file, std::string name);
  base::Result<void> write(std::string_view bytes) override;

 private:
  FileHandle file_;
  std::string name_;
#ifdef _WIN32
  std::optional<Utf16Pieces> console_;  // set when file_ is a console
#endif
};

// Makes sure descriptors 0, 1 and 2 stay taken, so that no connection or file opened later can
// become standard output by chance: a closed one is pointed at /dev/null, and standard output
// then keeps failing as closed. Call first thing, before anything opens a descriptor. Windows
// never hands a new file a standard handle's place; there it does nothing.
void guardStandardStreams();

// Returns standard output, "/dev/stdout".
FileOutputStream& standardOutput();

// Returns the operating system's text for an error code, without a line end. On Windows:
// the system's message in US English, else in its default language, else "winapi error #N".
std::string systemErrorText(SystemErrorCode code);

// Makes a write to a closed pipe fail with an error instead of ending the process (Windows
// has no such signal).
void ignoreBrokenPipeSignal();

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_STREAM_H_
