// The stack protector's guard value and its failure for the Windows programs, in place of GCC's
// libssp, which the linker then leaves out. libssp seeds its guard in a constructor with
// CryptAcquireContext, which loads crypt32.dll, bcrypt.dll and rsaenh.dll before main, so before
// the program has restricted the library search to the system folder (a crypt32.dll beside the
// .exe was loaded), and cost a twentieth of a whole run under wine. The seed here comes from
// kernel32 alone: the time, the performance counter, the process and thread ids and the
// randomized addresses of the image and the stack, as the C runtime's /GS cookie is made where the
// loader sets none.
#include <windows.h>

#include <cstdint>

// The names that GCC's protected functions refer to.
extern "C" {
extern std::uintptr_t __stack_chk_guard;
[[noreturn]] void __stack_chk_fail();
}

// Read by every protected function at entry and compared at its return. Not yet random in the
// few constructors that run before seedStackGuard; never zero.
std::uintptr_t __stack_chk_guard = 0x2B992DDFA23249D6U;

// Called when a protected function finds its copy of the guard overwritten: the stack cannot be
// trusted, so the process ends at once through Windows' fast fail (what __fastfail does; the
// headers here lack it), which runs no handler of the process.
void __stack_chk_fail() {
  __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
  __builtin_unreachable();
}

namespace {

// Runs before the program's other constructors, when no protected function is running; it is
// not protected itself, as it changes the guard that it would check on return.
__attribute__((constructor(101), no_stack_protector)) void seedStackGuard() {
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  std::uintptr_t seed = static_cast<std::uintptr_t>(counter.QuadPart);
  seed ^= (std::uintptr_t{now.dwHighDateTime} << 32U) | now.dwLowDateTime;
  seed ^= std::uintptr_t{::GetCurrentProcessId()} << 32U;
  seed ^= std::uintptr_t{::GetCurrentThreadId()} << 16U;
  seed ^= ::GetTickCount64();
  seed ^= reinterpret_cast<std::uintptr_t>(&counter);                  // the stack's random base
  seed ^= reinterpret_cast<std::uintptr_t>(&__stack_chk_guard) << 7U;  // the image's
  // A zero low byte stops a string copy that runs over the guard; the rest stays unknown.
  seed &= ~std::uintptr_t{0xFF};
  if (seed != 0) __stack_chk_guard = seed;
}

}  // namespace
