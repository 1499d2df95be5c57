// Bit output of an imploded stream, and the exact bit cost of every literal
// and match under one (literal mode, dictionary size) setting.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "library/codec/code_tables.h"
#include "library/codec/implode.h"

namespace qm::codec {

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(&out) {}
  // Appends the low `bits` bits of value (at most 32), first bit first.
  void Put(std::uint32_t value, int bits) {
    buffer_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += bits;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) out_->push_back(static_cast<std::uint8_t>(buffer_ >> (8 * i)));
      buffer_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads the last byte with zero bits.
  void Finish() {
    for (; count_ > 0; count_ -= 8) {
      out_->push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
    }
    count_ = 0;
    buffer_ = 0;
  }

 private:
  std::vector<std::uint8_t>* out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

inline unsigned DictionaryBits(unsigned dictionarySize) {
  return dictionarySize <= 1024 ? 4 : dictionarySize <= 2048 ? 5 : 6;
}

struct StreamCoder {
  StreamCoder(LiteralMode mode, unsigned dictionarySize);

  // Bits of a match, flag included.
  unsigned MatchCost(unsigned length, unsigned distance) const {
    return lengthBits[length] + (length == 2 ? shortDistanceBits[distance] : longDistanceBits[distance]);
  }

  void PutLiteral(BitWriter& w, std::uint8_t b) const { w.Put(literalCode[b], literalBits[b]); }
  void PutMatch(BitWriter& w, unsigned length, unsigned distance) const {
    w.Put(lengthCode[length], lengthBits[length]);
    const unsigned low = length == 2 ? 2 : dictBits;
    const PrefixCode c = Tables().distance[(distance - 1) >> low];
    w.Put(c.code | ((distance - 1) & ((1u << low) - 1)) << c.bits, c.bits + low);
  }
  void PutEnd(BitWriter& w) const { w.Put(lengthCode[kEndLength], lengthBits[kEndLength]); }

  LiteralMode mode;
  unsigned dictBits;
  unsigned dictSize;
  // Flag and code of each literal, of each length (with its extra bits).
  std::array<std::uint16_t, 256> literalCode{};
  std::array<std::uint8_t, 256> literalBits{};
  std::array<std::uint32_t, kEndLength + 1> lengthCode{};
  std::array<std::uint8_t, kEndLength + 1> lengthBits{};
  // Distance code and low bits, for matches of 3 or more and of 2 bytes.
  std::array<std::uint8_t, kMaxWindow + 1> longDistanceBits{};
  std::array<std::uint8_t, kMaxPairDistance + 1> shortDistanceBits{};
};

}  // namespace qm::codec
