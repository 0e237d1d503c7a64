// Reads arbitrary texts as URLs. The input is split at the first line feed into a request URL and
// a redirect's Location. Checks, beyond the absence of crashes:
// - a request URL that is taken keeps its text whole; its origin begins it and its target, which
//   begins with "/", follows the origin or stands for what is missing after it;
// - a Location that fails fails with one of its two causes; one that resolves gives an http or
//   https URL whose text is its origin, its target and its fragment, with no byte in it that
//   cannot go out as it is and no user info; that text without its fragment, read again as a
//   request URL, gives the same parts;
// - the Referer is the base URL up to its "#", or nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/case_rule.h"
#include "base/error.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "net/url.h"

namespace {

bool goesOutAsItIs(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F;
}

// Returns the base of the redirect: the request URL when it is taken, else its text alone, which
// a Url built elsewhere may hold.
net::Url baseOf(std::string_view text) {
  base::Result<net::Url> url = net::parseRequestURL(text);
  if (!url) {
    net::Url unchecked;
    unchecked.text = std::string(text);
    return unchecked;
  }
  fuzz::check(url->text == text, "the request URL's text is the URL as given");
  fuzz::check(url->target.starts_with('/') && url->target.find('#') == std::string::npos,
              "the request target begins with / and holds no #");
  fuzz::check(text.starts_with(url->origin), "the origin begins the request URL");
  fuzz::check(base::lowerAscii(url->origin.substr(0, url->scheme.size())) == url->scheme,
              "the scheme begins the origin");
  const std::string_view after = text.substr(url->origin.size());
  fuzz::check(after.starts_with('/') ? after.starts_with(url->target)
                                     : after.starts_with(url->target.substr(1)),
              "the target follows the origin, or stands for what is missing after it");
  fuzz::check(url->has_fragment == (text.find('#') != std::string_view::npos),
              "has_fragment tells whether the URL holds a #");
  return std::move(*url);
}

void checkResolved(const net::Url& base, const net::Url& url) {
  fuzz::check(url.scheme == "https" || url.scheme == "http", "a redirect is to http or https");
  fuzz::check(std::all_of(url.text.begin(), url.text.end(), goesOutAsItIs),
              "a resolved URL holds only bytes that go out as they are");
  fuzz::check(url.text.starts_with(url.origin + url.target), "origin and target begin the text");
  const std::string_view rest =
      std::string_view{url.text}.substr(url.origin.size() + url.target.size());
  fuzz::check(rest.empty() != url.has_fragment && (rest.empty() || rest.front() == '#'),
              "only the fragment follows the target");
  fuzz::check(url.origin.find('@') == std::string::npos, "no user info in a resolved URL");
  const base::Result<net::Url> again = net::parseRequestURL(url.withoutFragment());
  fuzz::check(again.has_value(), "a resolved URL is taken as a request URL");
  fuzz::check(again->scheme == url.scheme && again->host == url.host && again->port == url.port &&
                  again->origin == url.origin && again->target == url.target,
              "a resolved URL reads again as the same parts");
  const std::string referer = net::refererOf(base, url);
  fuzz::check(referer.empty() || referer == base.withoutFragment(),
              "the Referer is the base URL up to its #, or nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> pieces = fuzz::splitInput(fuzz::textOf(data, size), '\n', 2);
  const net::Url base = baseOf(pieces[0]);
  const base::Result<net::Url> url = net::resolveLocation(base, pieces[1]);
  if (url) {
    checkResolved(base, *url);
  } else {
    fuzz::check(
        url.error().message == "malformed URL" || url.error().message == "not an http or https URL",
        "a Location fails with one of its two causes");
  }
  if (const std::optional<net::Authority> authority = net::parseAuthority(pieces[1])) {
    fuzz::check(!authority->host.empty(), "a sound authority has a host");
  }
  return 0;
}
