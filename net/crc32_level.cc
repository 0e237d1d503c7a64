// Which CRC-32 method runs, chosen once at run time from what the processor has.
#include "net/crc32.h"
#include "net/crc32_kernels.h"

namespace net {
namespace {

using Update = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t);

Crc32Level detect() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("pclmul")) return Crc32Level::kTable;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq")) {
    return Crc32Level::kVpclmul;
  }
  return Crc32Level::kPclmul;
#else
  return Crc32Level::kTable;
#endif
}

Crc32Level widest() {
  static const Crc32Level kWidest = detect();
  return kWidest;
}

Update updateAt(Crc32Level level) {
#if defined(__x86_64__) || defined(_M_X64)
  switch (level) {
  case Crc32Level::kTable: return &crc32_kernels::tableUpdate;
  case Crc32Level::kPclmul: return &crc32_kernels::pclmulUpdate;
  case Crc32Level::kVpclmul: return &crc32_kernels::vpclmulUpdate;
  }
#else
  (void)level;  // the table alone: the other levels are built for x86-64 only
#endif
  return &crc32_kernels::tableUpdate;
}

Update& active() {
  static Update update = updateAt(widest());
  return update;
}

std::uint32_t run(Update update, std::uint32_t crc, std::span<const char> bytes) {
  // The register runs complemented, so that leading zero bytes change the CRC.
  return ~update(~crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, std::span<const char> bytes) {
  return run(active(), crc, bytes);
}

std::uint32_t crc32At(Crc32Level level, std::uint32_t crc, std::span<const char> bytes) {
  return run(updateAt(level > widest() ? widest() : level), crc, bytes);
}

std::vector<Crc32Level> runnableCrc32Levels() {
  std::vector<Crc32Level> levels;
  for (const Crc32Level level : {Crc32Level::kTable, Crc32Level::kPclmul, Crc32Level::kVpclmul}) {
    if (level <= widest()) levels.push_back(level);
  }
  return levels;
}

Crc32Level setCrc32Level(Crc32Level level) {
  const Crc32Level taken = level > widest() ? widest() : level;
  active() = updateAt(taken);
  return taken;
}

std::string_view crc32LevelName(Crc32Level level) {
  switch (level) {
  case Crc32Level::kTable: return "table";
  case Crc32Level::kPclmul: return "pclmul";
  case Crc32Level::kVpclmul: return "vpclmul";
  }
  return "table";
}

}  // namespace net
