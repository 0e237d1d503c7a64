// Windows' texts for its error codes. Windows only.
#ifndef ISSUE_REPORT_PLATFORM_WINDOWS_ERROR_H_
#define ISSUE_REPORT_PLATFORM_WINDOWS_ERROR_H_

#include <string>

namespace platform {

// Returns the text for `code` from the messages of the loaded module `module_name` (such as
// L"winhttp.dll", whose codes the system's table lacks) or else of the system: in US English,
// else in the system's default language, else "winapi error #" and the code; without the line
// end. A null module name asks the system alone.
std::string windowsErrorText(unsigned long code, const wchar_t* module_name);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_WINDOWS_ERROR_H_
