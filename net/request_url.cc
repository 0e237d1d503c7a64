/*
 * Cuts the fragment off a URL, refuses control bytes in what is left, and splits that into the
 * location and the request target. The fragment's escapes are checked first, so a URL with both
 * faults reports the escape.
 */
#include "net/request_url.h"

#include <algorithm>

#include "base/quote.h"
#include "base/url_escape.h"

namespace net {
namespace {

bool isControl(char c) {
  // Where char is signed, bytes from 0x80 up would be negative without the cast and pass for
  // control characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

base::Error parseError(std::string_view url, std::string_view cause) {
  return base::Error{"parse " + base::quote(url) + ": " + std::string(cause)};
}

}  // namespace

base::Result<RequestURL> parseRequestURL(std::string_view url) {
  const std::size_t hash = url.find('#');
  const std::string_view sent = url.substr(0, hash);
  if (hash != std::string_view::npos) {
    const std::string_view bad = base::firstMalformedEscape(url.substr(hash + 1));
    if (!bad.empty()) return parseError(url, "invalid URL escape " + base::quote(bad));
  }
  if (std::any_of(sent.begin(), sent.end(), isControl)) {
    return parseError(sent, "invalid control character in URL");
  }
  // The path begins at the first "/" after "scheme://"; the query at the first "?".
  const std::size_t authority = sent.find("://");
  const std::size_t path = sent.find('/', authority == std::string_view::npos ? 0 : authority + 3);
  const std::size_t query = sent.find('?');
  RequestURL parts;
  if (path == std::string_view::npos || (query != std::string_view::npos && query < path)) {
    const std::size_t origin_end = std::min(query, sent.size());
    parts.location.assign(sent.substr(0, origin_end)).push_back('/');
    parts.target.assign(1, '/').append(sent.substr(origin_end));
  } else {
    parts.location = std::string(sent.substr(0, query));
    parts.target = std::string(sent.substr(path));
  }
  return parts;
}

}  // namespace net
