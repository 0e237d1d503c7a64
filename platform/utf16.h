// Text between UTF-8, the program's own form, and UTF-16, the form of Windows' interfaces.
#ifndef ISSUE_REPORT_PLATFORM_UTF16_H_
#define ISSUE_REPORT_PLATFORM_UTF16_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Returns `text` in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// Returns `text` in UTF-16; a byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

// UTF-8 that arrives in successive writes, turned into UTF-16 a bounded piece at a time, as a
// console takes it. A character that one write cuts short is completed by the next; every other
// byte that is not part of well-formed UTF-8 becomes U+FFFD, so that the pieces of all the writes
// together are utf16FromUtf8 of their bytes together.
class Utf16Pieces {
 public:
  // The most UTF-16 units in one piece.
  static constexpr std::size_t kMaxUnits = 8192;

  // Sets `piece` to the UTF-16 of the start of `bytes`, after what the last call kept back, at
  // most kMaxUnits units; returns how many bytes of `bytes` it took. A character cut short at
  // the end of `bytes` is taken and kept back for the next call, so `piece` may be empty.
  std::size_t next(std::string_view bytes, std::u16string& piece);

 private:
  std::string kept_;  // the start of a character cut short: at most 3 bytes
};

}  // namespace platform

#endif  // ISSUE_REPORT_PLATFORM_UTF16_H_
