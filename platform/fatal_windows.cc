#include <windows.h>

#include <cstdio>

#include "platform/console_windows.h"
#include "platform/fatal.h"

namespace platform {
namespace {

// One write to standard error, as UTF-16 on a console; there is nothing to do if it fails.
void writeStandardError(std::string_view text) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  if (isConsole(error)) {
    Utf16Pieces pieces;
    writeConsole(error, pieces, text);
    return;
  }
  DWORD written = 0;
  ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void fatal(std::string_view message) {
  writeStandardError(fatalLine(localTimeNow(), message));
  exitNow(1);
}

void exitNow(int status) { ::ExitProcess(static_cast<UINT>(status)); }

void startupFailure(std::string_view message) {
  std::string report = startupFailureHead(message);
  void* frames[62];  // CaptureStackBackTrace takes fewer than 63
  // Skipping 0 frames starts the trace at this function's own call.
  const USHORT depth = ::CaptureStackBackTrace(0, 62, frames, nullptr);
  for (USHORT i = 0; i < depth; ++i) {
    // The longest line, "#61 " with a 64-bit pointer and the line feed, fits in 40 characters.
    char line[40];
    const int length = std::snprintf(line, sizeof line, "#%u %p\n", unsigned{i}, frames[i]);
    report.append(line, static_cast<std::size_t>(length));
  }
  writeStandardError(report);
  exitNow(2);
}

}  // namespace platform
