#include "json/read_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace json {
namespace {

// A stream of `size` bytes in which a misplaced run of bytes cannot match by chance.
std::string streamOf(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) % 256);
  return bytes;
}

struct StreamCase {
  std::string_view name;
  std::size_t kept;   // how many of the last bytes stay needed after each read (all: SIZE_MAX)
  std::size_t chunk;  // the most a read gives
  std::size_t total;  // the stream's length
};

constexpr StreamCase kStreamCases[] = {
    {"little kept, small reads", 10, 7, 200000},
    {"little kept, reads fill the room", 10, SIZE_MAX, std::size_t{4} << 20},
    {"a long part kept", 300000, 4093, std::size_t{2} << 20},
    {"everything kept", SIZE_MAX, 65537, std::size_t{3} << 20},
};

// Feeds the stream through a buffer, dropping all but the last `kept` bytes after each read,
// and checks after every read that the bytes held are the stream's at the buffer's origin.
// Returns the largest capacity the buffer had.
std::size_t feed(const StreamCase& c) {
  const std::string stream = streamOf(c.total);
  ReadBuffer buffer;
  std::size_t offset = 0;
  std::size_t largest = 0;
  while (offset < c.total) {
    const std::span<char> room = buffer.room();
    EXPECT_FALSE(room.empty());
    if (room.empty()) break;
    const std::size_t n = std::min({room.size(), c.chunk, c.total - offset});
    std::copy_n(stream.data() + offset, n, room.data());
    buffer.commit(n);
    offset += n;
    largest = std::max(largest, buffer.capacity());

    const std::string_view held = buffer.bytes();
    EXPECT_EQ(buffer.origin() + held.size(), offset);
    const std::string_view sent = stream;
    if (held != sent.substr(buffer.origin(), held.size())) {
      ADD_FAILURE() << "the bytes from " << buffer.origin() << " on changed";
      return largest;
    }
    buffer.drop(held.data() + held.size() - std::min(c.kept, held.size()));
  }
  return largest;
}

TEST(ReadBuffer, HoldsTheStreamAsItDropsMovesAndGrows) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    feed(c);
  }
}

// While little is kept the buffer keeps its first size, however long the stream.
TEST(ReadBuffer, StaysAtItsFirstSizeWhileLittleIsKept) {
  ReadBuffer first;
  static_cast<void>(first.room());
  EXPECT_EQ(feed(kStreamCases[1]), first.capacity());
}

}  // namespace
}  // namespace json
