#include <windows.h>

#include "platform/environment.h"
#include "platform/utf16.h"

namespace platform {

// The C runtime's _wgetenv would not serve: in a program with main, its wide copy of the
// environment is made from the narrow one, in which the ANSI code page has already replaced what
// it cannot hold. The process's own environment is UTF-16 throughout.
std::optional<std::string> environmentVariable(const char* name) {
  std::wstring wide_name;
  for (; *name != '\0'; ++name) wide_name.push_back(static_cast<wchar_t>(*name));  // ASCII names
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);  // an empty value is a length of 0 without an error
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, and empty
    }
    if (length < value.size()) {
      value.resize(length);
      return utf8FromUtf16(std::u16string(value.begin(), value.end()));
    }
    value.resize(length);  // too short: length is the room it needs, the terminator counted
  }
}

}  // namespace platform
