/*
 * Tells a console from other handles and writes UTF-8 to it as UTF-16, looping over pieces and,
 * within each piece, over partial writes.
 */
#include "platform/console_windows.h"

#include <windows.h>

#include <string>

namespace platform {

bool isConsole(FileHandle file) {
  DWORD mode = 0;
  // The mode itself is not used: the call fails for a file or a pipe, and that gives the answer.
  return ::GetConsoleMode(file, &mode) != FALSE;
}

SystemErrorCode writeConsole(FileHandle console, Utf16Pieces& pieces, std::string_view bytes) {
  std::u16string piece;
  while (!bytes.empty()) {
    bytes.remove_prefix(pieces.next(bytes, piece));
    std::u16string_view left = piece;
    while (!left.empty()) {
      DWORD written = 0;
      if (::WriteConsoleW(console, left.data(), static_cast<DWORD>(left.size()), &written,
                          nullptr) == FALSE) {
        return ::GetLastError();
      }
      if (written == 0) return ERROR_WRITE_FAULT;  // would never end otherwise
      left.remove_prefix(written);
    }
  }
  return 0;
}

}  // namespace platform
