// Overruns a buffer on its own stack by as many bytes as it has arguments, times 16, with
// platform's stack protector linked in: built with -fstack-protector-strong, it must end through
// the protector's fast fail (STATUS_STACK_BUFFER_OVERRUN) rather than return over what it
// overwrote. With no arguments it overruns nothing and ends with status 0.
#include <cstdio>
#include <cstring>

namespace {

__attribute__((noinline)) void copyInto(const char* text, std::size_t size) {
  char buffer[16];
  std::memcpy(buffer, text, size);
  std::printf("%.*s\n", 4, buffer);
}

}  // namespace

int main(int argc, char** /*argv*/) {
  char text[256];
  std::memset(text, 'A', sizeof text);
  copyInto(text, 16 + 16 * static_cast<std::size_t>(argc - 1));
  return 0;
}
