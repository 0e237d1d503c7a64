/*
 * Sets one variable through the system's own call, reads it back with environmentVariable and
 * expects the same UTF-8, or nullopt once it is removed. The cases share that variable, so each
 * replaces what the one before left.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16.h"
#else
#include <cstdlib>
#endif

namespace platform {
namespace {

constexpr const char* kName = "ISSUE_REPORT_ENVIRONMENT_TEST";

// Sets the test's variable to `value` (UTF-8), or removes it for nullopt, as the system holds it:
// as UTF-16 on Windows.
void setVariable(const std::optional<std::string>& value) {
#ifdef _WIN32
  const std::u16string name = utf16FromUtf8(kName);
  const std::wstring wide_name(name.begin(), name.end());
  if (!value) {
    ASSERT_TRUE(::SetEnvironmentVariableW(wide_name.c_str(), nullptr));
    return;
  }
  const std::u16string wide = utf16FromUtf8(*value);
  ASSERT_TRUE(
      ::SetEnvironmentVariableW(wide_name.c_str(), std::wstring(wide.begin(), wide.end()).c_str()));
#else
  if (!value) {
    ASSERT_EQ(::unsetenv(kName), 0);
    return;
  }
  // The 1 lets setenv replace the value of the case before.
  ASSERT_EQ(::setenv(kName, value->c_str(), 1), 0);
#endif
}

TEST(EnvironmentVariable, Table) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  // The long value outgrows the 256 units the Windows reader starts with: its first call returns
  // 1001, the terminator counted, and the second, given that room, returns 1000.
  const Case cases[] = {
      {"unset", std::nullopt},
      {"ASCII", "http://proxy.example:3128"},
      {"outside every ANSI code page but one", "C:\\\xCE\xA9mega\\caf\xC3\xA9\\roots.pem"},
      {"above the basic plane", "\xF0\x9F\x98\x80"},
      {"long", std::string(1000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setVariable(c.value);
    EXPECT_EQ(environmentVariable(kName), c.value);
  }
  setVariable(std::nullopt);
}

}  // namespace
}  // namespace platform
