// Text between UTF-8, the program's own form, and UTF-16, the form of Windows' interfaces.
#ifndef ISSUE_REPORT_PLATFORM_UTF16_H_
#define ISSUE_REPORT_PLATFORM_UTF16_H_

#include <string>
#include <string_view>

namespace platform {

// Returns `text` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// Returns `text` in UTF-16; a byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_UTF16_H_
