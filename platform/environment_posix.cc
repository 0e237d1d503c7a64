/*
 * Copies what getenv finds; a variable set to nothing gives an empty string, not nullopt.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace platform {

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace platform
