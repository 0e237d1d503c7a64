// Pieces of generated answers: a seeded random source and writers of JSON values, node ids
// and date-times, each appending to a string.
#ifndef ISSUE_REPORT_BENCH_ANSWER_JSON_H_
#define ISSUE_REPORT_BENCH_ANSWER_JSON_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace bench {

inline constexpr std::string_view kApi = "https://api.github.com/";
inline constexpr std::string_view kWeb = "https://github.com/";

// splitmix64: fast, and the same sequence on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Returns a number in [0, n).
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Returns a number in [lo, hi].
  int between(int lo, int hi) {
    return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo) + 1));
  }
  std::int64_t between64(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool percent(std::size_t p) { return below(100) < p; }

 private:
  std::uint64_t state_;
};

// Appends `value` in decimal.
void appendNumber(std::string& out, std::int64_t value);

// Appends `value` in decimal, zero-padded to `width` digits.
void appendPadded(std::string& out, int value, int width);

// Appends a quoted node id: `prefix` and ten random characters.
void appendNodeId(std::string& out, Rng& rng, std::string_view prefix);

// Appends the member `,"member":"<base><suffix>"`.
void appendUrlMember(std::string& out, std::string_view member, std::string_view base,
                     std::string_view suffix);

// Appends `text` quoted (it must be escaped already), or null when it is empty.
void appendStringOrNull(std::string& out, std::string_view text);

// A date and time of day in UTC.
struct Civil {
  int year, month, day, hour, minute, second;
  auto tie() const { return std::tie(year, month, day, hour, minute, second); }
};

// Returns a valid date-time between 2016 and 2024.
Civil randomCivil(Rng& rng);

// Appends `c` quoted, in the service's form: seconds and Z.
void appendUtc(std::string& out, const Civil& c);

// Appends `c` quoted, mostly as appendUtc does, now and then with a fraction of a second and a
// zone offset.
void appendVariedTime(std::string& out, const Civil& c, Rng& rng);

}  // namespace bench

#endif  // ISSUE_REPORT_BENCH_ANSWER_JSON_H_
