#include "net/response_head.h"

#include "net/header_text.h"
#include "net/status_text.h"

namespace net {
namespace {

// Returns the value of `line` when it is a field named `name` (given with its colon, lower case).
std::optional<std::string_view> fieldValue(std::string_view line, std::string_view name) {
  if (!equalsIgnoringCase(line.substr(0, name.size()), name)) return std::nullopt;
  return trimBlanks(line.substr(name.size()));
}

// Returns the three-digit code of a status line ("HTTP/1.1 404 Not Found", "HTTP/2 200"), or 0.
// The transport has already refused a line it cannot read; what follows the digits is the
// reason phrase's affair.
int statusCodeOf(std::string_view status_line) {
  const std::string text = statusTextOfLine(status_line);
  if (text.size() < 3) return 0;
  int code = 0;
  for (const char c : text.substr(0, 3)) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

}  // namespace

bool ResponseHead::take(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    beginHead(line);
  } else if (line.empty()) {
    return endHead();
  } else {
    takeField(line);
  }
  return true;
}

std::string ResponseHead::statusText() const {
  if (status_line_.starts_with("HTTP/1")) return statusTextOfLine(status_line_);
  return statusTextOfCode(status_);
}

// Each head, an informational one or the final one, starts afresh.
void ResponseHead::beginHead(std::string_view status_line) {
  status_line_ = status_line;
  status_ = statusCodeOf(status_line);
  location_.clear();
  gzip_ = false;
  content_length_ = ContentLength();
  complete_ = false;
}

void ResponseHead::takeField(std::string_view line) {
  if (const auto length = fieldValue(line, "content-length:")) {
    content_length_.add(*length);
  } else if (const auto location = fieldValue(line, "location:")) {
    location_ = *location;
  } else if (const auto encoding = fieldValue(line, "content-encoding:")) {
    gzip_ = equalsIgnoringCase(*encoding, "gzip");
  }
}

// An informational head is followed by another; the final one ends here, and a body whose
// length is in doubt is not read at all, rather than read by a guess at its framing.
bool ResponseHead::endHead() {
  if (status_ >= 100 && status_ < 200) return true;
  if (fault() != nullptr) return false;
  complete_ = true;
  return true;
}

}  // namespace net
