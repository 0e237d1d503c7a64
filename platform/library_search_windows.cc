#include <windows.h>

#include <string>

#include "platform/library_search.h"
#include "platform/stream.h"

namespace platform {

// The loader looks in the program's folder first for a DLL that is not one of Windows' known
// DLLs. The libraries that the program imports outside that set are loaded on first use instead
// (see cmake/delay_load.cmake), and this makes that load, and every other one, search the
// system folder alone.
base::Result<void> restrictLibrarySearch() {
  if (::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) == FALSE) {
    return base::Error{"cannot restrict the library search to the system folder: " +
                       systemErrorText(::GetLastError())};
  }
  return {};
}

}  // namespace platform
