// The variables of the process environment.
#ifndef ISSUE_REPORT_PLATFORM_ENVIRONMENT_H_
#define ISSUE_REPORT_PLATFORM_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace platform {

// Returns the value of the environment variable `name`, or nothing when it is not set. On
// Windows the value is read as UTF-16 from the process's environment and converted to UTF-8 (an
// unpaired surrogate becomes U+FFFD), so that no character outside the ANSI code page is lost;
// elsewhere it is the bytes the process was given.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_ENVIRONMENT_H_
