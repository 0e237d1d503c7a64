// URLs as the client's rules see them: the request URL after its checks, a redirect's Location
// resolved against the URL it came from, and the Referer from one to the next.
#ifndef ISSUE_REPORT_NET_URL_H_
#define ISSUE_REPORT_NET_URL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace net {

// A URL that a request can be made for, in the parts that the client's rules look at.
struct Url {
  std::string text;        // the URL that messages name: as written, or as resolved (no user info)
  std::string scheme;      // lower case
  std::string host;        // as written; an IPv6 address without its brackets
  std::uint16_t port = 0;  // as written, else the scheme's own: 443 for https, 80 for http, else 0
  std::string origin;  // scheme, "://", authority: what the connection is made to; as written, or
                       // rebuilt from host and port when resolved
  std::string target;  // path and query as they go out, "/" at the least; never a fragment
  bool has_fragment = false;  // whether `text` holds a "#"

  // Returns the URL as a Referer field names it: `text` up to its "#".
  std::string_view withoutFragment() const;
};

// The authority of a URL (what follows "//" up to the path), user info left out.
struct Authority {
  std::string host;                   // as written; an IPv6 address without its brackets
  std::optional<std::uint16_t> port;  // absent when none is written, or an empty one
};

// An authority split into its host and port texts, neither of them checked, user info left out.
struct AuthorityText {
  std::string_view host;   // an IPv6 address without its brackets
  std::string_view port;   // empty when none is written, or an empty one
  bool bracketed = false;  // whether the host was written in brackets
};

// Splits `text` as an authority, user info up to the last "@" dropped: the host up to the last
// ":" and the port after it, or "[", the host, "]", ":" and the port; nullopt when a "[" lacks its
// "]" or something other than ":" follows that.
std::optional<AuthorityText> splitAuthority(std::string_view text);

// Returns the port that `text` writes: 1 to 5 decimal digits, at most 65535; else nullopt.
std::optional<std::uint16_t> readPort(std::string_view text);

// Returns whether `text` holds a blank or a control byte, none of which a URL holds as written.
bool hasControlOrBlank(std::string_view text);

// Returns the lower-cased scheme that `text` begins with (a letter, then letters, digits, "+", "-"
// or ".", then ":"), or nullopt when it begins with none.
std::optional<std::string> schemeOf(std::string_view text);

// Reads `text` as an authority; nullopt when its port is not a number up to 65535, a "[" lacks its
// "]" or holds no IPv6 address (a zone id is refused), or the host is empty or holds a byte other
// than ASCII letters, digits and -._~!$&'()*+,;=%.
std::optional<Authority> parseAuthority(std::string_view text);

// Checks the request URL before anything is sent and splits it: a malformed escape after the
// first "#" or a control byte before it fails, with "parse", the quoted URL and the cause; so does
// a URL that does not begin with a scheme and "://" and an authority that parseAuthority takes.
// The target is the path and query byte for byte, up to the first "#".
base::Result<Url> parseRequestURL(std::string_view url);

// Returns the URL that a redirect's `location` names, resolved against `base` (RFC 3986), its
// user info left out and the bytes that cannot go out as they are (blanks, control bytes, bytes
// above 0x7E) escaped in its path, query and fragment. Fails with the cause alone: "not an http or
// https URL", or "malformed URL" when its host and port do not read as parseAuthority reads them
// or the location holds a blank or control byte before its path.
base::Result<Url> resolveLocation(const Url& base, std::string_view location);

// Returns the Referer of a request for `next` that `previous` redirected to: the previous URL
// without its fragment, or nothing from https to http.
std::string refererOf(const Url& previous, const Url& next);

}  // namespace net

#endif  // ISSUE_REPORT_NET_URL_H_
