/*
 * Table-driven CRC-32 that folds in eight bytes per step while they last, then single bytes. The
 * tables are computed at compile time, and the register passes through UpdateCrc32 unchanged in
 * form, so a long input can be fed in consecutive pieces.
 */
#include "library/codec/crc32.h"

#include <array>

namespace qm {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Slicing-by-8: table k advances a byte that still has k more bytes behind it.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables BuildTables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][n] = c;
  }
  for (std::uint32_t n = 0; n < 256; ++n) {
    // One more zero byte pushed through the entry of table k - 1: shift by eight bits and fold the
    // byte that drops out through table 0.
    for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  }
  return t;
}

constexpr CrcTables kTables = BuildTables();

inline std::uint32_t LoadLittle32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t UpdateCrc32(const std::uint8_t* data, std::size_t count, std::uint32_t crc) {
  if (count == 0) return crc;
  while (count >= 8) {
    // The 32-bit register overlaps just the first four bytes. Byte 0 has seven bytes behind it and
    // so uses table 7; byte 7 uses table 0.
    const std::uint32_t low = LoadLittle32(data) ^ crc;
    const std::uint32_t high = LoadLittle32(data + 4);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
          kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    data += 8;
    count -= 8;
  }
  while (count-- > 0) crc = kTables[0][(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
  return crc;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data) {
  return ~UpdateCrc32(data.data(), data.size(), 0xFFFFFFFFu);
}

}  // namespace qm
