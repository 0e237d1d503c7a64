/*
 * Runs FileOutputStream on real pipes and on a descriptor that is not open, and checks the bytes
 * that arrive and the exact error texts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "platform/stream.h"

namespace platform {
namespace {

TEST(FileOutputStream, WritesWhole) {
  std::array<int, 2> pipe_fds{};
  ASSERT_EQ(::pipe(pipe_fds.data()), 0);
  // The stream does not close its descriptor, so the test closes both ends itself.
  FileOutputStream stream(pipe_fds[1], "/dev/stdout");
  EXPECT_TRUE(stream.write("hello"));
  std::array<char, 16> got{};
  EXPECT_EQ(::read(pipe_fds[0], got.data(), got.size()), 5);
  EXPECT_EQ(std::string_view(got.data(), 5), "hello");
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(FileOutputStream, ClosedPipeIsAWriteFailure) {
  // Must come before the write: by default SIGPIPE would end the test process instead of letting
  // write fail with EPIPE.
  ignoreBrokenPipeSignal();
  std::array<int, 2> pipe_fds{};
  ASSERT_EQ(::pipe(pipe_fds.data()), 0);
  ::close(pipe_fds[0]);
  FileOutputStream stream(pipe_fds[1], "/dev/stdout");
  const base::Result<void> written = stream.write("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "write /dev/stdout: Broken pipe");
  ::close(pipe_fds[1]);
}

TEST(FileOutputStream, ClosedDescriptor) {
  // -1 is never an open descriptor, so the system refuses the write with EBADF.
  FileOutputStream stream(-1, "/dev/stdout");
  const base::Result<void> written = stream.write("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "write /dev/stdout: Bad file descriptor");
}

}  // namespace
}  // namespace platform
