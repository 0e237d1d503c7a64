/*
 * Writes bytes to a Windows handle until all are taken or a call fails. The constructor settles
 * once whether the handle is a console; if so, writeConsole gets the stream's own Utf16Pieces,
 * which carries a character cut short into the next write.
 */
#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/console_windows.h"
#include "platform/stream.h"

namespace platform {

FileOutputStream::FileOutputStream(FileHandle file, std::string name)
    : file_(file), name_(std::move(name)) {
  if (file_ != INVALID_HANDLE_VALUE && isConsole(file_)) console_.emplace();
}

base::Result<void> FileOutputStream::write(std::string_view bytes) {
  // A process without the stream (a detached one) has a null handle, which WriteFile refuses
  // with the system's own reason.
  if (file_ == INVALID_HANDLE_VALUE) return base::Error{"invalid argument"};
  if (console_) {
    const SystemErrorCode error = writeConsole(file_, *console_, bytes);
    if (error != 0) return base::Error{"write " + name_ + ": " + systemErrorText(error)};
    return {};
  }
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so one call gets at most 4294967295 bytes and the loop sends
    // the rest; a bare cast would turn exactly 4 GiB into 0.
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (::WriteFile(file_, bytes.data(), chunk, &written, nullptr) == FALSE) {
      return base::Error{"write " + name_ + ": " + systemErrorText(::GetLastError())};
    }
    if (written == 0) {  // would never end otherwise
      return base::Error{"write " + name_ + ": " + systemErrorText(ERROR_WRITE_FAULT)};
    }
    bytes.remove_prefix(written);
  }
  return {};
}

void guardStandardStreams() {}

FileOutputStream& standardOutput() {
  // The handle is fetched at the first call only; a later SetStdHandle does not redirect this
  // stream.
  static FileOutputStream stream(::GetStdHandle(STD_OUTPUT_HANDLE), "/dev/stdout");
  return stream;
}

void ignoreBrokenPipeSignal() {}

}  // namespace platform
