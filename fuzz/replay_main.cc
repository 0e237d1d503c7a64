// Replays inputs through a fuzz target without libFuzzer, so that any compiler's build re-runs the
// corpus. Each argument is a file or a folder, whose regular files are replayed in name order.
// Exits with 1 when an argument cannot be read or no input is found; a failed check ends the
// process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// Adds `arg` (a file, or the regular files of a folder) to `inputs`. Returns false when it is
// neither.
bool collect(const fs::path& arg, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(arg, error)) {
    inputs.push_back(arg);
    return true;
  }
  if (!fs::is_directory(arg, error)) return false;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(arg, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  if (error) return false;
  std::sort(files.begin(), files.end());
  inputs.insert(inputs.end(), files.begin(), files.end());
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (const char* arg : std::span(argv, static_cast<std::size_t>(argc)).subspan(1)) {
    if (!collect(arg, inputs)) {
      (void)std::fprintf(stderr, "replay: cannot read %s\n", arg);
      return 1;
    }
  }
  if (inputs.empty()) {
    (void)std::fprintf(stderr, "replay: no inputs given\n");
    return 1;
  }
  for (const fs::path& path : inputs) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) {
      (void)std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 1;
    }
    // Named before the call, so that the input behind a failed check is known.
    (void)std::fprintf(stderr, "replay: %s\n", path.c_str());
    // A copy of exactly the file's size, so that AddressSanitizer sees any read past its end.
    const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("replay: %zu inputs passed\n", inputs.size());
  return 0;
}
