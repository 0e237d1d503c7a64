// Resolving a URL reference, such as a redirect's Location, against the URL it came from.
#ifndef ISSUE_REPORT_NET_URL_REFERENCE_H_
#define ISSUE_REPORT_NET_URL_REFERENCE_H_

#include <optional>
#include <string>
#include <string_view>

namespace net {

// Returns `reference` resolved against the absolute URL `base` by the rules of RFC 3986
// (section 5.2): dot segments removed, the fragment kept. Returns nullopt when `base` has no
// scheme. Bytes are taken as they are; nothing is escaped or unescaped.
std::optional<std::string> resolveReference(std::string_view base, std::string_view reference);

}  // namespace net

#endif  // ISSUE_REPORT_NET_URL_REFERENCE_H_
