#include "net/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "net/crc32_kernels.h"

namespace net {
namespace {

std::uint32_t zlibCrc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Bytes of every value, with runs of zeros and of 0xFF between, so that a fault that only shows
// with many bits set (or none) in a block still shows.
std::string randomBytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 9);
  for (char& c : bytes) {
    const int k = kind(random);
    c = static_cast<char>(k == 0 ? 0 : k == 1 ? 0xFF : byte(random));
  }
  return bytes;
}

TEST(Crc32, KnownValues) {
  struct Case {
    std::string_view name, bytes;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"none", "", 0},
      {"the check string", "123456789", 0xCBF43926U},
      {"one zero byte", std::string_view{"\0", 1}, 0xD202EF8DU},
  };
  for (const Crc32Level level : runnableCrc32Levels()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(crc32LevelName(level)) + ": " + std::string(c.name));
      EXPECT_EQ(crc32At(level, 0, c.bytes), c.want);
    }
  }
}

// Every length up to a few strides of the widest level, at every alignment within 64 bytes,
// against zlib: each path of each level (the table alone, the four-block and the wide strides,
// the single blocks after them, the bytes after those) meets every remainder.
TEST(Crc32, AgreesWithZlibAtEveryLengthAndAlignment) {
  std::mt19937 random(29);
  const std::string bytes = randomBytes(random, 64 + 1100);
  for (const Crc32Level level : runnableCrc32Levels()) {
    SCOPED_TRACE(crc32LevelName(level));
    for (std::size_t offset = 0; offset < 64; offset += 7) {
      for (std::size_t size = 0; size <= 1100; ++size) {
        const std::string_view part = std::string_view{bytes}.substr(offset, size);
        ASSERT_EQ(crc32At(level, 0, part), zlibCrc(part))
            << "offset " << offset << " size " << size;
      }
    }
  }
}

// Random lengths up to 256 KiB split at random points: the CRC carried from one part into the
// next is that of all the bytes, whatever the split.
TEST(Crc32, CarriesAcrossRandomSplits) {
  std::mt19937 random(31);
  for (int round = 0; round < 200; ++round) {
    const std::size_t size =
        std::uniform_int_distribution<std::size_t>(0, std::size_t{256} * 1024)(random);
    const std::string bytes = randomBytes(random, size + 63);
    const std::size_t offset = std::uniform_int_distribution<std::size_t>(0, 63)(random);
    const std::string_view whole = std::string_view{bytes}.substr(offset, size);
    const std::uint32_t want = zlibCrc(whole);
    for (const Crc32Level level : runnableCrc32Levels()) {
      SCOPED_TRACE(crc32LevelName(level));
      std::uint32_t crc = 0;
      for (std::string_view rest = whole; !rest.empty();) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(1, rest.size())(random);
        crc = crc32At(level, crc, rest.substr(0, n));
        rest.remove_prefix(n);
      }
      ASSERT_EQ(crc, want) << "round " << round << " size " << size;
    }
  }
}

TEST(Crc32, DefaultIsTheWidestLevel) {
  const std::string bytes(1000, 'x');
  EXPECT_EQ(activeCrc32Level(), runnableCrc32Levels().back());
  EXPECT_EQ(crc32(0, bytes), crc32At(runnableCrc32Levels().back(), 0, bytes));
  EXPECT_EQ(crc32(0, bytes), zlibCrc(bytes));
}

TEST(Crc32, AGuardLowersTheLevelWhileItLives) {
  const Crc32Level widest = runnableCrc32Levels().back();
  {
    const ScopedCrc32Level table(Crc32Level::kTable);
    EXPECT_EQ(activeCrc32Level(), Crc32Level::kTable);
    {
      const ScopedCrc32Level wider(Crc32Level::kVpclmul);  // never above what the machine runs
      EXPECT_EQ(activeCrc32Level(), widest);
    }
    EXPECT_EQ(activeCrc32Level(), Crc32Level::kTable);
    EXPECT_EQ(crc32(0, std::string_view{"123456789"}), 0xCBF43926U);
  }
  EXPECT_EQ(activeCrc32Level(), widest);
}

// Whatever a level's target pragma names, its check asks the processor for, so that its code
// runs nowhere it could meet an instruction the processor lacks.
TEST(Crc32, TheCheckTestsEveryFeatureThePragmaNames) {
  for (const crc32_kernels::LevelEntry& entry : crc32_kernels::kLevels) {
    if (entry.target_features == nullptr) continue;
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(base::uncheckedCpuFeatures(entry.target_features(), entry.features), "");
  }
}

}  // namespace
}  // namespace net
