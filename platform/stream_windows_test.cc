/*
 * Runs FileOutputStream on anonymous pipes and on unusable handles, then checks systemErrorText
 * for a known and an unknown code. Expected messages are mostly built with systemErrorText itself,
 * so they hold whatever language the system answers in.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "platform/stream.h"

namespace platform {
namespace {

// Both ends of an anonymous pipe, closed at the end of the test.
struct Pipe {
  // EXPECT, as ASSERT returns from the function and cannot be used in a constructor. The handles
  // start as null, so the destructor has nothing to close if CreatePipe fails.
  Pipe() { EXPECT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0)); }
  ~Pipe() {
    if (read_end != nullptr) ::CloseHandle(read_end);
    if (write_end != nullptr) ::CloseHandle(write_end);
  }
  // A copy would close the same two handles a second time.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
};

TEST(FileOutputStream, WritesWhole) {
  Pipe pipe;
  FileOutputStream stream(pipe.write_end, "/dev/stdout");
  EXPECT_TRUE(stream.write("hello"));
  std::array<char, 16> got{};
  DWORD read = 0;
  ASSERT_TRUE(
      ::ReadFile(pipe.read_end, got.data(), static_cast<DWORD>(got.size()), &read, nullptr));
  EXPECT_EQ(std::string_view(got.data(), read), "hello");
}

TEST(FileOutputStream, ClosedPipeIsAWriteFailure) {
  Pipe pipe;
  ::CloseHandle(pipe.read_end);
  // Keeps the destructor from closing this handle again.
  pipe.read_end = nullptr;
  FileOutputStream stream(pipe.write_end, "/dev/stdout");
  const base::Result<void> written = stream.write("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "write /dev/stdout: " + systemErrorText(ERROR_NO_DATA));
}

TEST(FileOutputStream, MissingHandle) {
  const base::Result<void> invalid =
      FileOutputStream(INVALID_HANDLE_VALUE, "/dev/stdout").write("x");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "invalid argument");
  // What a detached process has: a handle whose write fails.
  const base::Result<void> null = FileOutputStream(nullptr, "/dev/stdout").write("x");
  ASSERT_FALSE(null);
  EXPECT_EQ(null.error().message, "write /dev/stdout: " + systemErrorText(ERROR_INVALID_HANDLE));
}

TEST(SystemErrorText, SystemMessageWithoutLineEnd) {
  const std::string text = systemErrorText(ERROR_FILE_NOT_FOUND);
  // ERROR_FILE_NOT_FOUND is 2, so this text would mean that no system message was found.
  EXPECT_NE(text, "winapi error #2");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
}

// Bit 29 is set, which Windows reserves for application codes, so the system has no message for
// it. 0x2000FFFF is 536936447 in decimal.
TEST(SystemErrorText, UnknownCode) {
  EXPECT_EQ(systemErrorText(0x2000FFFFUL), "winapi error #536936447");
}

}  // namespace
}  // namespace platform
