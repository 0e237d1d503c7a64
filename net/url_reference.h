// Resolving a URL reference, such as a redirect's Location, against the URL it came from.
#ifndef ISSUE_REPORT_NET_URL_REFERENCE_H_
#define ISSUE_REPORT_NET_URL_REFERENCE_H_

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A URL reference in its five parts, each a view into the text that was split; an absent part
// differs from an empty one.
struct ReferenceParts {
  std::optional<std::string_view> scheme, authority;
  std::string_view path;
  std::optional<std::string_view> query, fragment;
};

// Splits `text` into its parts by RFC 3986 (appendix B): the fragment after the first "#", the
// query after the first "?" before it, the authority after a leading "//". Bytes are taken as
// they are.
ReferenceParts splitReference(std::string_view text);

// Returns `reference` resolved against the absolute URL `base` by the rules of RFC 3986
// (section 5.2): dot segments removed, the fragment kept. Returns nullopt when `base` has no
// scheme. Bytes are taken as they are; nothing is escaped or unescaped.
std::optional<std::string> resolveReference(std::string_view base, std::string_view reference);

}  // namespace net

#endif  // ISSUE_REPORT_NET_URL_REFERENCE_H_
