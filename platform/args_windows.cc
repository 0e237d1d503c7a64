#include <windows.h>

#include <string>

#include "platform/args.h"
#include "platform/utf16.h"

namespace platform {
namespace {

std::u16string copyOf(const wchar_t* text) {
  std::u16string copy;
  for (; *text != L'\0'; ++text) copy.push_back(static_cast<char16_t>(*text));
  return copy;
}

// Returns the full path of the running program file.
std::string programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return utf8FromUtf16(copyOf(path.c_str()));
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

}  // namespace

// Windows hands every program the one command line; the C runtime's own splitting of it into
// argv is not used, so that the words are the same whatever runtime the program is built with.
std::vector<std::string> argumentWords(int /*argc*/, char** /*argv*/) {
  const std::u16string command_line = copyOf(::GetCommandLineW());
  return splitCommandLine(command_line, command_line.empty() ? programPath() : std::string());
}

}  // namespace platform
