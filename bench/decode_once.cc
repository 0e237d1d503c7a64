// decode_once BYTES [SEED]: generates an answer of about BYTES bytes (a suffix k, M or G
// multiplies by 2^10, 2^20 or 2^30), decodes it once and prints the issue count, the answer's
// size and the process's peak resident memory, for `/usr/bin/time -v` or on its own.
//
// So that the peak is the decoder's alone, the answer never sits in this process's memory: the
// generator hands it over in 1 MiB pieces that go to an unnamed temporary file, and the decoder
// reads that file through a ByteStream, as it would read a response body.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "bench/answer_generator.h"
#include "bench/decode_check.h"
#include "github/decode.h"

namespace {

// Reads a file descriptor with plain read(2) calls.
class FileStream final : public base::ByteStream {
 public:
  explicit FileStream(int fd) : fd_(fd) {}

  base::Result<std::size_t> read(std::span<char> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), into.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return base::Error{std::strerror(errno)};
    }
  }

 private:
  int fd_;
};

// Reads "123", "900M" and the like into `bytes`; returns false when `text` is no such size.
bool parseSize(std::string_view text, std::uint64_t& bytes) {
  unsigned shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
    case 'k': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
    default: break;
    }
  }
  if (shift != 0) text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return false;
  bytes = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    bytes = bytes * 10 + static_cast<std::uint64_t>(c - '0');
  }
  bytes <<= shift;
  return true;
}

// Returns the peak resident memory of this process so far, in bytes.
std::uint64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

[[noreturn]] void fail(const std::string& message) {
  static_cast<void>(std::fprintf(stderr, "decode_once: %s\n", message.c_str()));
  std::exit(1);
}

// Writes the answer to `file`; returns what was written.
bench::AnswerSummary writeAnswer(std::FILE* file, std::size_t bytes, std::uint64_t seed) {
  const bench::AnswerSummary summary =
      bench::streamAnswerOfSize(bytes, seed, [file](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
          fail(std::string("writing the answer: ") + std::strerror(errno));
        }
      });
  if (std::fflush(file) != 0) fail(std::string("writing the answer: ") + std::strerror(errno));
  return summary;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = 0;
  std::uint64_t seed = 1;
  if (argc < 2 || argc > 3 || !parseSize(argv[1], bytes) ||
      (argc == 3 && !parseSize(argv[2], seed))) {
    static_cast<void>(std::fputs("usage: decode_once BYTES[k|M|G] [SEED]\n", stderr));
    return 2;
  }
  std::FILE* file = std::tmpfile();
  if (!file) fail(std::string("temporary file: ") + std::strerror(errno));
  const bench::AnswerSummary want = writeAnswer(file, static_cast<std::size_t>(bytes), seed);
  const off_t answer_bytes = ::lseek(fileno(file), 0, SEEK_END);
  if (answer_bytes < 0 || ::lseek(fileno(file), 0, SEEK_SET) != 0) fail(std::strerror(errno));
  const std::uint64_t peak_before = peakResidentBytes();

  FileStream body(fileno(file));
  github::IssuesSearchResult result;
  if (auto decoded = github::decodeSearchResult(body, result); !decoded) {
    fail(decoded.error().message);
  }
  if (auto checked = bench::checkDecoded(result, want); !checked) fail(checked.error().message);

  const std::uint64_t peak = peakResidentBytes();
  const double size = static_cast<double>(answer_bytes);
  std::printf("items %zu\n", want.items);
  std::printf("answer bytes %lld\n", static_cast<long long>(answer_bytes));
  std::printf("peak RSS before decoding %llu (%.3f x answer)\n",
              static_cast<unsigned long long>(peak_before),
              static_cast<double>(peak_before) / size);
  std::printf("peak RSS %llu (%.3f x answer)\n", static_cast<unsigned long long>(peak),
              static_cast<double>(peak) / size);
  return 0;
}
