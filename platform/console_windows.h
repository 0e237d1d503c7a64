// Text on a Windows console, which shows UTF-16 as it is and narrow bytes in its own code page.
#ifndef ISSUE_REPORT_PLATFORM_CONSOLE_WINDOWS_H_
#define ISSUE_REPORT_PLATFORM_CONSOLE_WINDOWS_H_

#include <string_view>

#include "platform/stream.h"
#include "platform/utf16.h"

namespace platform {

// Returns whether `file` is a console.
bool isConsole(FileHandle file);

// Writes the UTF-8 `bytes` to the console `console` as UTF-16 with WriteConsoleW, a piece of
// `pieces` at a time (never changing the console's code page); returns 0, or the system's error
// code of the write that failed.
SystemErrorCode writeConsole(FileHandle console, Utf16Pieces& pieces, std::string_view bytes);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_CONSOLE_WINDOWS_H_
