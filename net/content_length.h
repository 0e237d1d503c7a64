// The length of a response body as its Content-Length fields give it, checked as strictly as the
// framing of a message needs: a body whose length is in doubt is not read at all.
#ifndef ISSUE_REPORT_NET_CONTENT_LENGTH_H_
#define ISSUE_REPORT_NET_CONTENT_LENGTH_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

class ContentLength {
 public:
  // Takes the value of one Content-Length field of the head: a length, or a comma-separated list
  // of lengths, in decimal digits.
  void add(std::string_view value);

  // Returns why the fields give no valid length (a value that is not a length, or lengths that
  // differ), or null when they give one or there are none.
  const char* fault() const { return fault_; }
  // Returns the length the fields give, or nothing when there are none or they are at fault.
  std::optional<std::uint64_t> length() const { return fault_ == nullptr ? length_ : std::nullopt; }

 private:
  void addLength(std::string_view digits);

  std::optional<std::uint64_t> length_;
  const char* fault_ = nullptr;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_CONTENT_LENGTH_H_
