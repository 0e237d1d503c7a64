// make_answer ITEMS [SEED] > file: writes a generated search answer of ITEMS issues to standard
// output. testdata/search_100.json was made with `make_answer 100 1`, so the fixture and the
// generated benchmark answers share one shape; answer_generator_test checks that they still do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/answer_generator.h"

namespace {

// Reads the decimal number `text` into `value`; returns false when it is not one.
bool parseNumber(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t items = 0;
  std::uint64_t seed = 1;
  if (argc < 2 || argc > 3 || !parseNumber(argv[1], items) ||
      (argc == 3 && !parseNumber(argv[2], seed))) {
    static_cast<void>(std::fputs("usage: make_answer ITEMS [SEED] > file\n", stderr));
    return 2;
  }
  const bench::Answer answer = bench::generateAnswer(static_cast<std::size_t>(items), seed);
  if (std::fwrite(answer.text.data(), 1, answer.text.size(), stdout) != answer.text.size() ||
      std::fflush(stdout) != 0) {
    std::perror("make_answer");
    return 1;
  }
  return 0;
}
