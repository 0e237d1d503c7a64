#include "net/response_head.h"

#include "base/ascii.h"
#include "base/comma_list.h"
#include "net/header_text.h"
#include "net/status_text.h"

namespace net {
namespace {

// Returns the value of `line` when it is a field named `name` (given with its colon, lower case).
std::optional<std::string_view> fieldValue(std::string_view line, std::string_view name) {
  if (!equalsIgnoringCase(line.substr(0, name.size()), name)) return std::nullopt;
  return trimBlanks(line.substr(name.size()));
}

constexpr std::size_t kCodeDigits = 3;

// Returns the code of a status line ("HTTP/1.1 404 Not Found", "HTTP/2 200"), or 0 when it has
// none: three digits, the first not 0, then a blank or the end of the line. Our own rule, so
// that "2000", "+20" or "200OK" fail alike whatever the transport lets through.
int statusCodeOf(std::string_view status_line) {
  const std::string text = statusTextOfLine(status_line);
  if (text.size() < kCodeDigits || (text.size() > kCodeDigits && !isBlank(text[kCodeDigits]))) {
    return 0;
  }
  const std::optional<std::uint64_t> code =
      base::decimalValue(std::string_view{text}.substr(0, kCodeDigits), 999);
  return code && *code >= 100 ? static_cast<int>(*code) : 0;
}

// Returns whether a Transfer-Encoding list names chunked alone: empty elements aside, one
// element, in any letter case.
bool namesChunkedAlone(std::string_view list) {
  int elements = 0;
  bool chunked = false;
  base::everyListElement(list, [&](std::string_view element) {
    element = trimBlanks(element);
    if (!element.empty()) {
      ++elements;
      chunked = equalsIgnoringCase(element, "chunked");
    }
    return true;
  });
  return elements == 1 && chunked;
}

}  // namespace

bool ResponseHead::take(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    return beginHead(line);
  }
  if (line.empty()) return endHead();
  takeField(line);
  return true;
}

std::optional<std::uint64_t> ResponseHead::declaredLength() const {
  if (chunked_) return std::nullopt;
  return content_length_.length();
}

std::string ResponseHead::statusText() const {
  if (status_line_.starts_with("HTTP/1")) return statusTextOfLine(status_line_);
  return statusTextOfCode(status_);
}

// Each head, an informational one or the final one, starts afresh.
bool ResponseHead::beginHead(std::string_view status_line) {
  status_line_ = status_line;
  status_ = statusCodeOf(status_line);
  location_.clear();
  gzip_ = false;
  content_length_ = ContentLength();
  transfer_encoding_.reset();
  chunked_ = false;
  complete_ = false;
  if (status_ == 0) fault_ = kBadStatusLine;
  return fault_ == nullptr;
}

void ResponseHead::takeField(std::string_view line) {
  if (const auto length = fieldValue(line, "content-length:")) {
    content_length_.add(*length);
  } else if (const auto location = fieldValue(line, "location:")) {
    location_ = *location;
  } else if (const auto encoding = fieldValue(line, "content-encoding:")) {
    gzip_ = equalsIgnoringCase(*encoding, "gzip");
  } else if (const auto coding = fieldValue(line, "transfer-encoding:")) {
    transfer_encoding_ = transfer_encoding_ ? *transfer_encoding_ + "," + std::string(*coding)
                                            : std::string(*coding);
  }
}

// Returns false when the fields name a transfer coding besides chunked.
bool ResponseHead::takeTransferEncoding() {
  if (!transfer_encoding_) return true;
  chunked_ = namesChunkedAlone(*transfer_encoding_);
  return chunked_;
}

// An informational head is followed by another; the final one ends here, and a body whose
// length is in doubt is not read at all, rather than read by a guess at its framing.
bool ResponseHead::endHead() {
  if (status_ >= 100 && status_ < 200) return true;
  if (!takeTransferEncoding()) {
    fault_ = kBadTransferEncoding;
  } else if (content_length_.fault() != nullptr) {
    fault_ = content_length_.fault();
  }
  if (fault_ != nullptr) return false;
  complete_ = true;
  return true;
}

}  // namespace net
