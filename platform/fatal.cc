/*
 * Builds the texts for a failed run and for a failed start-up without writing anything, so that
 * the writing code of each platform shares them.
 */
#include "platform/fatal.h"

#include <cstdio>

namespace platform {

std::string fatalLine(const LocalTime& time, std::string_view message) {
  char stamp[64];
  const int length = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", time.year,
                                   time.month, time.day, time.hour, time.minute, time.second);
  std::string line(stamp, static_cast<std::size_t>(length));
  line.append(message);
  // back() is valid even for an empty message, as the stamp ends in a space. That space also means
  // such a message still gets its line feed.
  if (line.back() != '\n') line.push_back('\n');
  return line;
}

std::string startupFailureHead(std::string_view message) {
  std::string head = "issue-report: start-up failed: ";
  head.append(message);
  head.append("\n\n");
  return head;
}

}  // namespace platform
