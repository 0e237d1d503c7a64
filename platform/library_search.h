// Where the program's libraries may be loaded from at run time.
#ifndef ISSUE_REPORT_PLATFORM_LIBRARY_SEARCH_H_
#define ISSUE_REPORT_PLATFORM_LIBRARY_SEARCH_H_

#include "base/error.h"

namespace platform {

// Restricts every later library load of the process to the system's own folder, so that a
// library planted beside the program (in a Downloads folder, say) is never loaded in place of
// the system's. Called first in main, before the first call into a library loaded on demand.
// Nothing to do on POSIX, where the loader never searches the program's folder.
base::Result<void> restrictLibrarySearch();

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_LIBRARY_SEARCH_H_
