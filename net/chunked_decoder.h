// The chunked framing of an HTTP/1.1 body, undone by our own rules: the transport hands over the
// body as it came, so that a broken frame is judged, and worded, the same with every libcurl.
#ifndef ISSUE_REPORT_NET_CHUNKED_DECODER_H_
#define ISSUE_REPORT_NET_CHUNKED_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// The rules that a chunked body may break, as ChunkedDecoder::fault() words them.
namespace chunked_faults {
inline constexpr const char* kSizeNotHex =
    "a chunk size of the response is not a hexadecimal number";
inline constexpr const char* kSizeTooLarge = "a chunk size of the response is too large";
inline constexpr const char* kBadSizeLineEnd =
    "a chunk size line of the response does not end in CRLF";
inline constexpr const char* kNoDataLineEnd = "a chunk of the response is longer than its size";
inline constexpr const char* kBadTrailer = "a trailer line of the response does not end in CRLF";
inline constexpr const char* kAll[] = {kSizeNotHex, kSizeTooLarge, kBadSizeLineEnd, kNoDataLineEnd,
                                       kBadTrailer};
}  // namespace chunked_faults

class ChunkedDecoder {
 public:
  // Takes the next bytes of a chunked body and appends the chunk data among them to `data`.
  // Returns false at the first byte that breaks the framing: fault() says which rule it broke.
  // Bytes after the end of the body are passed over.
  bool take(std::string_view bytes, std::string& data);

  // Whether the last chunk and the trailer section have been read.
  bool ended() const { return state_ == State::kEnded; }
  // The rule that the body broke, or null.
  const char* fault() const { return fault_; }

 private:
  enum class State {
    kSize,            // in the hexadecimal digits of a chunk size
    kAfterSize,       // after them: blanks, an extension or the line end
    kExtension,       // in a chunk extension, up to the line end
    kSizeLineEnd,     // after the carriage return of a size line
    kData,            // in the data of a chunk
    kDataEnd,         // after the data: its line end
    kDataLineEnd,     // after the carriage return that follows the data
    kTrailer,         // at the start of a trailer line, or of the empty line that ends the body
    kTrailerLine,     // inside a trailer line
    kTrailerLineEnd,  // after the carriage return of a trailer line
    kEmptyLineEnd,    // after the carriage return of the empty line that ends the body
    kEnded,
  };

  bool step(char c);
  bool takeSizeDigit(char c);
  bool afterSize(char c);
  bool afterData(char c);
  bool inTrailer(char c);
  bool endSizeLine();
  bool fail(const char* fault);

  State state_ = State::kSize;
  std::uint64_t size_ = 0;  // of the chunk being read
  std::uint64_t left_ = 0;  // of its data
  unsigned digits_ = 0;     // in its size
  const char* fault_ = nullptr;
};

}  // namespace net

#endif  // ISSUE_REPORT_NET_CHUNKED_DECODER_H_
