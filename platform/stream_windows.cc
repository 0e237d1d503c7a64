#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/stream.h"

namespace platform {

base::Result<void> FileOutputStream::write(std::string_view bytes) {
  // A process without the stream (a detached one) has a null handle, which WriteFile refuses
  // with the system's own reason.
  if (file_ == INVALID_HANDLE_VALUE) return base::Error{"invalid argument"};
  while (!bytes.empty()) {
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
  static FileOutputStream stream(::GetStdHandle(STD_OUTPUT_HANDLE), "/dev/stdout");
  return stream;
}

void ignoreBrokenPipeSignal() {}

}  // namespace platform
