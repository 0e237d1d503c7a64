// The CRC-32 that gzip members carry (the reflected polynomial 0xEDB88320), computed by the
// widest method this processor runs: carry-less multiplication where it has it, a table otherwise.
#ifndef ISSUE_REPORT_NET_CRC32_H_
#define ISSUE_REPORT_NET_CRC32_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace net {

// From narrowest to widest; a level runs wherever a wider one does.
enum class Crc32Level : std::uint8_t {
  kTable,    // a byte at a time through a table: every processor, the reference for the others
  kPclmul,   // sixteen bytes at a time with PCLMULQDQ
  kVpclmul,  // sixty-four bytes at a time with VPCLMULQDQ and AVX-512F
};

// Returns the CRC-32 of the bytes that gave `crc` followed by `bytes`; 0 is the CRC-32 of none.
std::uint32_t crc32(std::uint32_t crc, std::span<const char> bytes);

// The same, computed at `level`, which the processor must run (runnableCrc32Levels).
std::uint32_t crc32At(Crc32Level level, std::uint32_t crc, std::span<const char> bytes);

// Returns every level this processor runs, from Crc32Level::kTable up to the widest.
std::vector<Crc32Level> runnableCrc32Levels();

// Makes crc32 use `level` (or the widest, where `level` is wider) while it lives, and the one
// before again when it ends. For tests and the fuzz target, which run every level there is.
class ScopedCrc32Level {
 public:
  explicit ScopedCrc32Level(Crc32Level level);
  ~ScopedCrc32Level();
  ScopedCrc32Level(const ScopedCrc32Level&) = delete;
  ScopedCrc32Level& operator=(const ScopedCrc32Level&) = delete;

 private:
  Crc32Level before_;
};

// Returns the level that crc32 uses: the widest, unless lowered.
Crc32Level activeCrc32Level();

// Returns the level's name: "table", "pclmul" or "vpclmul".
std::string_view crc32LevelName(Crc32Level level);

}  // namespace net

#endif  // ISSUE_REPORT_NET_CRC32_H_
