// A DLL such as a web page may drop into a Downloads folder, under the name of one that
// issue-report.exe uses: loaded, it leaves an empty file "<its own path>.loaded" and does nothing
// else. Every name it exports (those of the real DLL, from the module-definition file that the
// build writes) ends at one function that fails, so that the loader finds all it asks for.
#include <windows.h>

extern "C" int plantedExport();
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved);

int plantedExport() { return 0; }

namespace {

void leaveMark(HINSTANCE self) {
  wchar_t path[MAX_PATH + 8];
  const DWORD length = ::GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  ::lstrcpyW(path + length, L".loaded");
  const HANDLE mark =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark != INVALID_HANDLE_VALUE) ::CloseHandle(mark);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) leaveMark(self);
  return TRUE;
}
