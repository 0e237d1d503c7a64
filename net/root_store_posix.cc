#include <dirent.h>

#include <string_view>

#include "base/ascii.h"
#include "net/root_store.h"

namespace net {
namespace {

// The hash names are written with lower-case letters only.
bool isLowerHexDigit(char c) { return base::isDigit(c) || (c >= 'a' && c <= 'f'); }

// "5ad8a5d6.0": eight lower-case hex digits, a dot and a sequence number.
bool isHashName(std::string_view name) {
  if (name.size() < 10 || name[8] != '.') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i < 8 ? !isLowerHexDigit(c) : (i > 8 && !base::isDigit(c))) return false;
  }
  return true;
}

}  // namespace

bool holdsHashedCertificates(const char* dir) {
  DIR* stream = ::opendir(dir);
  if (stream == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(stream)) {
    if (isHashName(entry->d_name)) {
      found = true;
      break;
    }
  }
  ::closedir(stream);
  return found;
}

void verifyBySystem(void* /*tls_context*/, SystemVerification* /*verification*/) {}

}  // namespace net
