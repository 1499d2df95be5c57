/*
 * Precomputes the codes and bit counts of literals and lengths, and the bit costs of distances,
 * once per setting, so pricing a step takes only table lookups.
 */
#include "library/codec/stream_coder.h"

#include <algorithm>

namespace qm::codec {

StreamCoder::StreamCoder(LiteralMode literalMode, unsigned dictionarySize)
    : mode(literalMode), dictBits(DictionaryBits(dictionarySize)), dictSize(64u << dictBits) {
  const CodeTables& t = Tables();
  for (unsigned b = 0; b < 256; ++b) {
    if (mode == LiteralMode::kAscii) {
      literalCode[b] = static_cast<std::uint16_t>(t.literal[b].code << 1);
      literalBits[b] = static_cast<std::uint8_t>(1 + t.literal[b].bits);
    } else {
      literalCode[b] = static_cast<std::uint16_t>(b << 1);
      literalBits[b] = 9;
    }
  }
  for (unsigned length = kMinMatch; length <= kEndLength; ++length) {
    const unsigned cls = LengthClass(length);
    const PrefixCode c = t.length[cls];
    // Bit 0 is the match flag, the prefix code sits above it and the extra bits above that, since
    // the writer emits low bits first.
    lengthCode[length] = 1u | static_cast<std::uint32_t>(c.code) << 1 | (length - kLengthBase[cls]) << (1 + c.bits);
    lengthBits[length] = static_cast<std::uint8_t>(1 + c.bits + kLengthExtra[cls]);
  }
  for (unsigned d = 1; d <= kMaxWindow; ++d) {
    // Distances beyond a small dictionary still get an entry: with dictBits 4, distance 1025 gives
    // 64, held to 63.
    const unsigned symbol = std::min((d - 1) >> dictBits, 63u);
    longDistanceBits[d] = static_cast<std::uint8_t>(t.distance[symbol].bits + dictBits);
    if (d <= kMaxPairDistance) shortDistanceBits[d] = static_cast<std::uint8_t>(t.distance[(d - 1) >> 2].bits + 2);
  }
}

}  // namespace qm::codec
