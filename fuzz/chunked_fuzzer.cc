// Reads arbitrary bytes as a chunked body and checks, beyond the absence of crashes:
// - the body read in pieces (cut where bytes drawn from the input say) gives what it gives read
//   whole: the same data, end and fault, so that where the transport's reads end changes nothing;
// - the data is never longer than the body, and is the data of the chunks in order: read again
//   after re-framing it as one chunk and the last, it comes back unchanged;
// - a fault is one of the decoder's own texts, and once there is one nothing more is taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_target.h"
#include "net/chunked_decoder.h"

namespace {

struct Outcome {
  std::string data;
  bool taken = true;
  bool ended = false;
  const char* fault = nullptr;
};

// Once the decoder has a fault it takes nothing more: whatever comes after (the rest of the
// input, or a whole chunk and the last), it refuses, keeps the data it had and the same fault.
void checkNothingMoreAfterAFault(net::ChunkedDecoder& decoder, std::string_view more) {
  const char* const fault = decoder.fault();
  if (fault == nullptr) return;
  fuzz::check(
      std::any_of(std::begin(net::chunked_faults::kAll), std::end(net::chunked_faults::kAll),
                  [fault](const char* own) { return std::string_view(own) == fault; }),
      "a fault is one of the decoder's own texts");
  std::string data = "kept";
  for (const std::string_view next : {more, std::string_view("1\r\nX\r\n0\r\n\r\n")}) {
    fuzz::check(!decoder.take(next, data), "after a fault every take is refused");
    fuzz::check(data == "kept", "after a fault no data is taken");
    fuzz::check(decoder.fault() == fault, "after a fault the fault stays");
  }
}

Outcome readWhole(std::string_view body) {
  Outcome out;
  net::ChunkedDecoder decoder;
  out.taken = decoder.take(body, out.data);
  out.ended = decoder.ended();
  out.fault = decoder.fault();
  checkNothingMoreAfterAFault(decoder, body);
  return out;
}

Outcome readInPieces(std::string_view body, std::uint64_t cuts) {
  Outcome out;
  net::ChunkedDecoder decoder;
  while (out.taken && !body.empty()) {
    const std::size_t n = 1 + static_cast<std::size_t>(cuts % 7) % body.size();
    cuts = cuts / 7 + n;
    out.taken = decoder.take(body.substr(0, n), out.data);
    body.remove_prefix(n);
  }
  out.ended = decoder.ended();
  out.fault = decoder.fault();
  checkNothingMoreAfterAFault(decoder, body);
  return out;
}

std::string hex(std::size_t value) {
  std::string text;
  do {
    text.insert(text.begin(), base::hexDigit(static_cast<unsigned>(value % 16)));
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = fuzz::textOf(data, size);
  const Outcome whole = readWhole(body);
  const Outcome pieces = readInPieces(body, fuzz::hashOf(body));
  fuzz::check(whole.data == pieces.data, "the same data, read whole or in pieces");
  fuzz::check(whole.ended == pieces.ended, "the same end, read whole or in pieces");
  fuzz::check(std::string_view(whole.fault ? whole.fault : "") ==
                  std::string_view(pieces.fault ? pieces.fault : ""),
              "the same fault, read whole or in pieces");
  fuzz::check(whole.taken == (whole.fault == nullptr), "a fault exactly when refused");
  fuzz::check(!(whole.ended && whole.fault != nullptr), "no fault in a body that ended");
  fuzz::check(whole.data.size() <= body.size(), "no more data than body");
  if (whole.data.empty()) return 0;
  const Outcome again = readWhole(hex(whole.data.size()) + "\r\n" + whole.data + "\r\n0\r\n\r\n");
  fuzz::check(again.ended && again.data == whole.data, "the data re-framed reads back unchanged");
  return 0;
}
