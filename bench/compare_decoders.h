// The general JSON libraries that the decoder is measured against, each extracting the fields of
// PlainResult from a search answer: simdjson's On-Demand front end and RapidJSON's SAX reader.
// Built only when the library is found (bench/setup.sh installs both).
#ifndef ISSUE_REPORT_BENCH_COMPARE_DECODERS_H_
#define ISSUE_REPORT_BENCH_COMPARE_DECODERS_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "bench/plain_result.h"

namespace bench {

// The readable bytes that simdjson needs after the end of its input.
inline constexpr std::size_t kSimdjsonPadding = 64;

// simdjson On-Demand. Keeps its parser (and the parser's buffers, sized for the largest input so
// far) from one extract to the next, as simdjson is meant to be used.
class SimdjsonExtractor {
 public:
  SimdjsonExtractor();
  ~SimdjsonExtractor();
  SimdjsonExtractor(const SimdjsonExtractor&) = delete;
  SimdjsonExtractor& operator=(const SimdjsonExtractor&) = delete;

  // Stores the fields of the answer `text` into `out`, which must be empty. The `capacity` bytes
  // from text.data() must be readable, at least kSimdjsonPadding more than text.size(). Returns
  // simdjson's message for an answer it rejects.
  base::Result<void> extract(std::string_view text, std::size_t capacity, PlainResult& out);

  // Returns the name of the kernel that simdjson chose at run time for this machine.
  static std::string_view kernel();

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

// RapidJSON's SAX reader with its default flags; with `validate_utf8`, also
// kParseValidateEncodingFlag. `text` must be followed by a NUL byte (as std::string's bytes
// are). Returns RapidJSON's error code and offset for an answer it rejects.
base::Result<void> extractRapidJSON(std::string_view text, bool validate_utf8, PlainResult& out);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_COMPARE_DECODERS_H_
