/*
 * Reports success without doing anything, so callers need no platform check.
 */
#include "platform/library_search.h"

namespace platform {

base::Result<void> restrictLibrarySearch() { return {}; }

}  // namespace platform
