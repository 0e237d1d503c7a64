#include "base/utf8.h"

#include <cstdint>

namespace utf8 {
namespace {

constexpr Step kInvalid{kReplacement, 1, false};

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

Step decode(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t left = text.size() - pos;
  const unsigned char lead = bytes[pos];
  if (lead < 0x80U) return {lead, 1, true};
  // The second byte's range depends on the lead byte; this is what rules out overlong forms,
  // surrogates and values above U+10FFFF.
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  std::size_t size = 0;
  char32_t rune = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    size = 2;
    rune = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    size = 3;
    rune = lead & 0x0FU;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    size = 4;
    rune = lead & 0x07U;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return kInvalid;
  }
  if (left < size || bytes[pos + 1] < low || bytes[pos + 1] > high) return kInvalid;
  for (std::size_t i = 1; i < size; ++i) {
    if (!isContinuation(bytes[pos + i])) return kInvalid;
    rune = (rune << 6U) | (bytes[pos + i] & 0x3FU);
  }
  return {rune, size, true};
}

void append(std::string& out, char32_t rune) {
  const auto byte = [](char32_t bits) { return static_cast<char>(static_cast<std::uint8_t>(bits)); };
  if (rune < 0x80U) {
    out.push_back(byte(rune));
  } else if (rune < 0x800U) {
    const char encoded[] = {byte(0xC0U | (rune >> 6U)), byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  } else if (rune < 0x10000U) {
    const char encoded[] = {byte(0xE0U | (rune >> 12U)), byte(0x80U | ((rune >> 6U) & 0x3FU)),
                            byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  } else {
    const char encoded[] = {byte(0xF0U | (rune >> 18U)), byte(0x80U | ((rune >> 12U) & 0x3FU)),
                            byte(0x80U | ((rune >> 6U) & 0x3FU)), byte(0x80U | (rune & 0x3FU))};
    out.append(encoded, sizeof encoded);
  }
}

bool isValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Step step = decode(text, pos);
    if (!step.valid) return false;
    pos += step.size;
  }
  return true;
}

}  // namespace utf8
