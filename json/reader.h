// Reading one JSON value from a byte stream.
//
// The reader takes the stream's bytes into its read buffer as they arrive and has the scanner
// validate them; its cursor walks only what the scanner has passed, and the buffer drops what
// the cursor has left behind, so it holds little more than the part being read. Nothing after the
// end of the value is asked of the stream.
#ifndef ISSUE_REPORT_JSON_READER_H_
#define ISSUE_REPORT_JSON_READER_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "base/error.h"
#include "json/containers.h"
#include "json/cursor.h"
#include "json/read_buffer.h"
#include "json/scanner.h"

namespace json {

class Reader {
 public:
  explicit Reader(base::ByteStream& stream) : stream_(stream) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The cursor over the value, standing at its start. When the value cannot be read to its end
  // the cursor stops there (Cursor::stopped()) and finish() says why.
  Cursor& cursor() { return cursor_; }

  // Reads what is left of the value, keeping none of it. Returns why the value could not be read
  // to its end: the stream's read failure unchanged, the scanner's syntax message, "EOF" or
  // "unexpected EOF"; success when it was read whole.
  base::Result<void> finish();

 private:
  friend class Cursor;

  // Reads and validates more of the value; the bytes before `keep` may be dropped and the rest
  // moved. Returns false when no more will come: the value is complete, or reading it failed.
  bool more(const char* keep);
  // The bytes held, and the offset in the value of the first of them.
  std::string_view held() const { return buffer_.bytes(); }
  std::size_t origin() const { return buffer_.origin(); }
  // The offset before which every token is whole and valid.
  std::size_t settled() const { return scanner_.settled(); }
  // Whether the string from offset `begin` to its closing quote at `quote` is well-formed UTF-8.
  bool isWellFormedUtf8(std::size_t begin, std::size_t quote) const {
    return scanner_.isWellFormedUtf8(begin, quote);
  }
  // The long strings the scanner noted, as far as it has read.
  const std::vector<Scanner::LongString>& longStrings() const { return scanner_.longStrings(); }
  // The arrays and objects as far as the scanner has read.
  const Containers& containers() const { return scanner_.containers(); }

  bool fail(base::Error error);

  base::ByteStream& stream_;
  ReadBuffer buffer_;
  Scanner scanner_;
  Scanner::Status status_ = Scanner::Status::kNeedMore;
  std::optional<base::Error> failure_;
  Cursor cursor_{*this};  // last: it takes the bytes held so far when made
};

}  // namespace json

#endif  // ISSUE_REPORT_JSON_READER_H_
