// The system's texts for its error codes on Windows.
#include <windows.h>

#include <optional>

#include "base/ascii.h"
#include "platform/stream.h"
#include "platform/utf16.h"

namespace platform {
namespace {

std::optional<std::string> formatMessage(DWORD code, DWORD language) {
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the allocated text.
  const DWORD length = ::FormatMessageW(kFlags, nullptr, code, language,
                                        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return std::nullopt;
  std::u16string copy(length, u'\0');
  for (DWORD i = 0; i < length; ++i) copy[i] = static_cast<char16_t>(text[i]);
  ::LocalFree(text);
  std::string message = utf8FromUtf16(copy);
  message.resize(base::trimLineEnd(message).size());
  return message;
}

}  // namespace

std::string systemErrorText(SystemErrorCode code) {
  // US English, else the system's default language; not language 0, whose search would try the
  // thread's and the user's languages before the system's.
  for (const DWORD language :
       {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{::GetSystemDefaultLangID()}}) {
    if (std::optional<std::string> text = formatMessage(code, language)) return *text;
  }
  return "winapi error #" + std::to_string(code);
}

}  // namespace platform
