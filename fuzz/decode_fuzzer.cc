// Decodes arbitrary bytes as a search answer and checks, beyond the absence of crashes:
// - the outcome is a success, or a failure with a non-empty message;
// - a success stores only well-formed UTF-8 text and in-range date-times;
// - outcome, message and records are the same however the stream splits the bytes;
// - reading stops at the end of the value: fed one byte at a time, a success has read up to the
//   closing brace and not one byte more (a top-level null ends at the byte after it);
// - a read failure before that point is the result, word for word;
// - at every vector level the machine has, the structural index path agrees with the byte state
//   machine alone on outcome, message and records, fed whole and in chunks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/memory_stream.h"
#include "base/utf8.h"
#include "fuzz/fuzz_target.h"
#include "github/decode.h"
#include "github/github.h"
#include "json/vector_level.h"

namespace {

constexpr std::string_view kReadFailure = "decode_fuzzer: injected read failure";

struct Outcome {
  bool ok = false;
  std::string message;
  github::IssuesSearchResult result;
  std::size_t consumed = 0;  // bytes the decoder took from the stream
};

constexpr std::size_t kWhole = 0;  // as a chunk size: the input in one read

// Ends the process (a finding for libFuzzer, a failed test for the replay) when `holds` is false.
void check(bool holds, const char* property, std::size_t chunk) {
  if (holds) return;
  if (chunk == kWhole) {
    (void)std::fprintf(stderr, "decode_fuzzer: violated: %s (input fed whole)\n", property);
  } else {
    (void)std::fprintf(stderr, "decode_fuzzer: violated: %s (input fed %zu bytes at a time)\n",
                       property, chunk);
  }
  __builtin_trap();
}

Outcome decode(base::MemoryStream& stream) {
  Outcome out;
  const base::Result<void> status = github::decodeSearchResult(stream, out.result);
  out.ok = status.has_value();
  if (!out.ok) out.message = status.error().message;
  out.consumed = stream.consumed();
  return out;
}

bool sameIssue(const github::Issue& a, const github::Issue& b) {
  return a.Number == b.Number && a.HTMLURL == b.HTMLURL && a.Title == b.Title &&
         a.State == b.State && a.User.Login == b.User.Login && a.User.HTMLURL == b.User.HTMLURL &&
         a.CreatedAt == b.CreatedAt && a.Body == b.Body;
}

bool sameRecords(const github::IssuesSearchResult& a, const github::IssuesSearchResult& b) {
  if (a.TotalCount != b.TotalCount || a.Items.has_value() != b.Items.has_value()) return false;
  if (!a.Items) return true;
  return std::equal(a.Items->begin(), a.Items->end(), b.Items->begin(), b.Items->end(),
                    [](const auto& x, const auto& y) {
                      return x && y ? sameIssue(*x, *y) : x == nullptr && y == nullptr;
                    });
}

bool validIssue(const github::Issue& issue) {
  for (const std::string* text : {&issue.HTMLURL, &issue.Title, &issue.State, &issue.User.Login,
                                  &issue.User.HTMLURL, &issue.Body}) {
    if (!utf8::isValid(*text)) return false;
  }
  const github::DateTime& created = issue.CreatedAt;
  return created.isZero() || (created.nanoseconds >= 0 && created.nanoseconds <= 999'999'999);
}

bool validRecords(const github::IssuesSearchResult& result) {
  if (!result.Items) return true;
  return std::all_of(result.Items->begin(), result.Items->end(),
                     [](const auto& issue) { return issue == nullptr || validIssue(*issue); });
}

void checkSame(const Outcome& whole, const Outcome& split, std::size_t chunk) {
  check(split.ok == whole.ok, "the outcome does not depend on the chunk size", chunk);
  check(split.message == whole.message, "the message does not depend on the chunk size", chunk);
  if (whole.ok) {
    check(sameRecords(split.result, whole.result), "the records do not depend on the chunk size",
          chunk);
  }
}

// Decodes `input` fed `chunk` bytes at a time (kWhole: in one read) with scanners at `level`.
Outcome decodeAt(json::VectorLevel level, std::string_view input, std::size_t chunk) {
  const json::ScopedVectorLevel scoped(level);
  base::MemoryStream stream(input, chunk == kWhole ? input.size() : chunk);
  return decode(stream);
}

void checkLevelsAgree(std::string_view input, std::size_t chunk) {
  const Outcome reference = decodeAt(json::VectorLevel::kNone, input, chunk);
  for (const json::VectorLevel level : json::runnableVectorLevels()) {
    if (level == json::VectorLevel::kNone) continue;
    const Outcome indexed = decodeAt(level, input, chunk);
    check(indexed.ok == reference.ok, "the index and the byte state machine agree on the outcome",
          chunk);
    check(indexed.message == reference.message,
          "the index and the byte state machine agree on the message", chunk);
    if (reference.ok) {
      check(sameRecords(indexed.result, reference.result),
            "the index and the byte state machine agree on the records", chunk);
    }
  }
}

// Returns whether the bytes the decoder read end where a successful value ends: at the closing
// brace of the object, or for null at the byte after it or the end of the input.
bool endsAtValue(std::string_view read) {
  if (read.ends_with('}') || read.ends_with("null")) return true;
  return read.size() > 4 && read.substr(read.size() - 5, 4) == "null";
}

// FNV-1a. Every byte of the input picks the chunk size and the failure offset, so that each new
// input the fuzzer tries splits differently.
std::uint64_t hashOf(std::string_view input) {
  std::uint64_t hash = 14695981039346656037U;
  for (const char byte : input) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211U;
  }
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint64_t hash = hashOf(input);

  base::MemoryStream whole_stream(input);
  const Outcome whole = decode(whole_stream);
  check(whole.ok || !whole.message.empty(), "a failure has a message", kWhole);
  if (whole.ok) check(validRecords(whole.result), "stored text is valid UTF-8", kWhole);

  base::MemoryStream bytewise_stream(input, 1);
  const Outcome bytewise = decode(bytewise_stream);
  checkSame(whole, bytewise, 1);
  const std::size_t end = bytewise.consumed;
  if (whole.ok) {
    check(endsAtValue(input.substr(0, end)), "nothing is read after the end of the value", 1);
  }

  const std::size_t chunk = 1 + hash % 64;
  base::MemoryStream chunked_stream(input, chunk);
  checkSame(whole, decode(chunked_stream), chunk);

  checkLevelsAgree(input, kWhole);
  checkLevelsAgree(input, chunk);

  if (end > 0) {
    base::MemoryStream failing_stream(input, chunk);
    failing_stream.failAt((hash >> 8U) % end, base::Error{std::string(kReadFailure)});
    const Outcome failed = decode(failing_stream);
    check(!failed.ok && failed.message == kReadFailure,
          "a read failure inside the value is the result, unchanged", chunk);
  }
  return 0;
}
