// cold_ours [FILE]: decodes the search answer in FILE once with decodeSearchResult, as
// issue-report decodes one answer per process, and prints how many issues it held. Without FILE
// it does nothing: the floor of a process. bench/cold.sh runs it beside cold_simdjson, one
// process a decode.
#include <cstdio>

#include "base/memory_stream.h"
#include "bench/mapped_file.h"
#include "github/decode.h"

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  const bench::MappedFile file(argv[1]);
  if (file.text().empty()) {
    static_cast<void>(std::fprintf(stderr, "cold_ours: %s\n", file.error().c_str()));
    return 1;
  }
  // The answer is copied into the decoder's read buffer as it would be from the network.
  base::MemoryStream body(file.text());
  github::IssuesSearchResult result;
  if (const base::Result<void> decoded = github::decodeSearchResult(body, result); !decoded) {
    static_cast<void>(std::fprintf(stderr, "cold_ours: %s\n", decoded.error().message.c_str()));
    return 1;
  }
  static_cast<void>(std::printf("%zu issues\n", result.Items ? result.Items->size() : 0));
  return 0;
}
