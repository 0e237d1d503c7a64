#include <array>

#include "net/crc32_kernels.h"

namespace net::crc32_kernels {
namespace {

// The register after one byte whose bits, XORed into the register's low byte, are `index`.
constexpr std::array<std::uint32_t, 256> kByteTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < table.size(); ++index) {
    std::uint32_t reg = index;
    for (int bit = 0; bit < 8; ++bit) {
      reg = (reg >> 1) ^ ((reg & 1U) != 0 ? kReflectedPolynomial : 0);
    }
    table[index] = reg;
  }
  return table;
}();

}  // namespace

std::uint32_t tableUpdate(std::uint32_t reg, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) reg = kByteTable[(reg ^ bytes[i]) & 0xFFU] ^ (reg >> 8);
  return reg;
}

}  // namespace net::crc32_kernels
