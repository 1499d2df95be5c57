// The fixed prefix codes of the imploded format, shared by the encoder and
// the decoder. Codes are stored as they appear in the stream: the first bit
// sent is bit 0 of `code`.
#pragma once

#include <array>
#include <cstdint>

namespace qm::codec {

inline constexpr unsigned kMinMatch = 2;
inline constexpr unsigned kMaxMatch = 518;     // 519 is the end code
inline constexpr unsigned kEndLength = 519;
inline constexpr unsigned kMaxWindow = 4096;   // the largest dictionary
inline constexpr unsigned kMaxPairDistance = 256;  // farthest a 2-byte match may reach

struct PrefixCode {
  std::uint16_t code = 0;
  std::uint8_t bits = 0;
};

// Length classes: lengths kLengthBase[i] .. kLengthBase[i] + 2^kLengthExtra[i] - 1.
inline constexpr std::array<std::uint16_t, 16> kLengthBase = {
    2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<std::uint8_t, 16> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

struct CodeTables {
  std::array<PrefixCode, 256> literal;   // literals in ASCII mode
  std::array<PrefixCode, 16> length;     // length classes
  std::array<PrefixCode, 64> distance;   // high bits of distance - 1
};

// Built once from the code lengths; canonical assignment in the format's order.
const CodeTables& Tables();

// Length class of a match length 2..519.
inline unsigned LengthClass(unsigned length) {
  unsigned cls = 0;
  while (cls + 1 < kLengthBase.size() && kLengthBase[cls + 1] <= length) ++cls;
  return cls;
}

}  // namespace qm::codec
