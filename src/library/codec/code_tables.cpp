#include "library/codec/code_tables.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace qm::codec {
namespace {

// Code lengths of the 256 literals in ASCII mode.
constexpr std::array<std::uint8_t, 256> kLiteralBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  //
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   //
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  //
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   //
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   //
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   //
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  //
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  //
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  //
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  //
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
};

constexpr std::array<std::uint8_t, 16> kLengthBits = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

constexpr std::array<std::uint8_t, 64> kDistanceBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6,  //
    6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// The format's canonical code: symbols ordered by (length, symbol); the
// first code is all ones and each next code counts down, with a bit appended
// when the length grows. Bits go out most significant first, so the stored
// code is the bit-reversed complement of the usual counting-up code.
void AssignCodes(std::span<const std::uint8_t> bits, std::span<PrefixCode> out) {
  std::array<std::uint16_t, 256> order{};
  const std::size_t count = bits.size();
  std::iota(order.begin(), order.begin() + count, 0);
  std::stable_sort(order.begin(), order.begin() + count,
                   [&](std::uint16_t a, std::uint16_t b) { return bits[a] < bits[b]; });
  unsigned code = 0;
  unsigned previousBits = bits[order[0]];
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned symbol = order[i];
    const unsigned length = bits[symbol];
    if (i > 0) code = (code + 1) << (length - previousBits);
    previousBits = length;
    const unsigned inverted = ~code & ((1u << length) - 1);
    unsigned reversed = 0;
    for (unsigned b = 0; b < length; ++b) reversed |= ((inverted >> b) & 1u) << (length - 1 - b);
    out[symbol] = PrefixCode{static_cast<std::uint16_t>(reversed), static_cast<std::uint8_t>(length)};
  }
}

CodeTables Build() {
  CodeTables tables;
  AssignCodes(kLiteralBits, tables.literal);
  AssignCodes(kLengthBits, tables.length);
  AssignCodes(kDistanceBits, tables.distance);
  return tables;
}

}  // namespace

const CodeTables& Tables() {
  static const CodeTables tables = Build();  // immutable once built
  return tables;
}

}  // namespace qm::codec
