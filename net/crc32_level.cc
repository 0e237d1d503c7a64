// Which CRC-32 method runs, chosen once at run time from what the processor has.
#include "net/crc32.h"
#include "net/crc32_kernels.h"

namespace net {
namespace {

using crc32_kernels::kLevels;
using crc32_kernels::Update;

Crc32Level widest() {
  static const Crc32Level kWidest = base::widestLevelOf(kLevels);
  return kWidest;
}

Crc32Level runnable(Crc32Level level) { return level > widest() ? widest() : level; }

Update updateAt(Crc32Level runnable_level) {
  return kLevels[static_cast<std::size_t>(runnable_level)].update;
}

// Always a level that this processor runs.
Crc32Level& active() {
  static Crc32Level level = widest();
  return level;
}

std::uint32_t run(Update update, std::uint32_t crc, std::span<const char> bytes) {
  // The register runs complemented, so that leading zero bytes change the CRC.
  return ~update(~crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, std::span<const char> bytes) {
  return run(updateAt(active()), crc, bytes);
}

std::uint32_t crc32At(Crc32Level level, std::uint32_t crc, std::span<const char> bytes) {
  return run(updateAt(runnable(level)), crc, bytes);
}

std::vector<Crc32Level> runnableCrc32Levels() {
  std::vector<Crc32Level> levels;
  for (const crc32_kernels::LevelEntry& entry : kLevels) {
    if (entry.level <= widest()) levels.push_back(entry.level);
  }
  return levels;
}

Crc32Level activeCrc32Level() { return active(); }

ScopedCrc32Level::ScopedCrc32Level(Crc32Level level) : before_(active()) {
  active() = runnable(level);
}

ScopedCrc32Level::~ScopedCrc32Level() { active() = before_; }

std::string_view crc32LevelName(Crc32Level level) {
  for (const crc32_kernels::LevelEntry& entry : kLevels) {
    if (entry.level == level) return entry.name;
  }
  return "table";
}

}  // namespace net
