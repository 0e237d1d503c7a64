// cold_simdjson [FILE]: extracts the search answer in FILE once with simdjson On-Demand, the same
// fields as compare_bench's, in a process of its own, and prints how many issues it held. Without
// FILE it does nothing: the floor of a process. bench/cold.sh runs it beside cold_ours.
#include <cstdio>
#include <string>

#include "bench/compare_decoders.h"
#include "bench/mapped_file.h"
#include "bench/plain_result.h"

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  const bench::MappedFile file(argv[1]);
  std::string error = file.error();
  // simdjson reads the text in place, past its end too: the mapping's last page gives the room
  // unless the file ends near a page boundary.
  if (error.empty() && file.readable() < file.text().size() + bench::kSimdjsonPadding) {
    error = "the file ends too near a page boundary for simdjson's padding";
  }
  bench::PlainResult result;
  if (error.empty()) {
    bench::SimdjsonExtractor extractor;
    if (base::Result<void> extracted = extractor.extract(file.text(), file.readable(), result);
        !extracted) {
      error = extracted.error().message;
    }
  }
  if (!error.empty()) {
    static_cast<void>(std::fprintf(stderr, "cold_simdjson: %s\n", error.c_str()));
    return 1;
  }
  static_cast<void>(std::printf("%zu issues\n", result.items.size()));
  return 0;
}
