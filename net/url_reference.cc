/*
 * Takes a URL reference apart and puts it together again against a base. resolveReference splits
 * both texts, takes from the base only what the reference lacks, and hands the chosen parts to
 * recompose. The reference's path goes through removeDotSegments, after merge when it is relative;
 * the base's own path, used when the reference has none, is kept as it is. The parts are views, so
 * both inputs must stay alive until recompose has copied them.
 */
#include "net/url_reference.h"

#include "net/url.h"

namespace net {
namespace {

// Drops the last segment of `output`, with the "/" before it.
void dropLastSegment(std::string& output) {
  const std::size_t slash = output.rfind('/');
  output.resize(slash == std::string::npos ? 0 : slash);
}

// Each round either moves one segment from `input` to `output` or consumes a dot segment, so
// `input` shrinks until it is empty. "/b/c/../g" copies "/b" and "/c", drops "/c" at "/../", then
// adds "/g": "/b/g".
std::string removeDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./") || input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      // Three bytes, not four: the "/" left begins the next segment. With `output` already empty,
      // a surplus ".." drops nothing.
      input.remove_prefix(3);
      dropLastSegment(output);
    } else if (input == "/..") {
      input = "/";
      dropLastSegment(output);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t next = input.find('/', 1);
      output.append(input.substr(0, next));
      input = next == std::string_view::npos ? std::string_view() : input.substr(next);
    }
  }
  return output;
}

// Puts `path` in place of the base path's last segment: "/b/c/d;p" and "g" give "/b/c/g".
std::string merge(const ReferenceParts& base, std::string_view path) {
  std::string merged;
  if (base.authority && base.path.empty()) {
    merged.push_back('/');
  } else if (const std::size_t slash = base.path.rfind('/'); slash != std::string_view::npos) {
    merged.assign(base.path.substr(0, slash + 1));
  }
  merged.append(path);
  return merged;
}

std::string recompose(std::string_view scheme, std::optional<std::string_view> authority,
                      std::string_view path, std::optional<std::string_view> query,
                      std::optional<std::string_view> fragment) {
  std::string url(scheme);
  url.push_back(':');
  if (authority) url.append("//").append(*authority);
  url.append(path);
  if (query) url.append("?").append(*query);
  if (fragment) url.append("#").append(*fragment);
  return url;
}

}  // namespace

ReferenceParts splitReference(std::string_view text) {
  ReferenceParts parts;
  // The fragment is cut first, so a "?" within it does not start a query.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    parts.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (const std::optional<std::string> scheme = schemeOf(text)) {
    // schemeOf lower-cases its copy; only its length is used, and the view keeps the scheme as
    // written.
    parts.scheme = text.substr(0, scheme->size());
    text.remove_prefix(scheme->size() + 1);
  }
  if (text.starts_with("//")) {
    const std::size_t end = text.find('/', 2);
    parts.authority = text.substr(2, end == std::string_view::npos ? end : end - 2);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  parts.path = text;
  return parts;
}

std::optional<std::string> resolveReference(std::string_view base_url, std::string_view reference) {
  const ReferenceParts base = splitReference(base_url);
  if (!base.scheme) return std::nullopt;
  const ReferenceParts ref = splitReference(reference);
  if (ref.scheme) {
    return recompose(*ref.scheme, ref.authority, removeDotSegments(ref.path), ref.query,
                     ref.fragment);
  }
  if (ref.authority) {
    return recompose(*base.scheme, ref.authority, removeDotSegments(ref.path), ref.query,
                     ref.fragment);
  }
  if (ref.path.empty()) {
    // A query that is present but empty replaces the base's; only an absent one inherits it. The
    // base's fragment is never carried over.
    return recompose(*base.scheme, base.authority, base.path, ref.query ? ref.query : base.query,
                     ref.fragment);
  }
  const std::string path = ref.path.front() == '/' ? removeDotSegments(ref.path)
                                                   : removeDotSegments(merge(base, ref.path));
  return recompose(*base.scheme, base.authority, path, ref.query, ref.fragment);
}

}  // namespace net
