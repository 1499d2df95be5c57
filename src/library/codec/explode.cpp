/*
 * Unpacks an imploded stream pulled from a reader callback and hands the output to a writer
 * callback in 4096-byte blocks, the last one possibly shorter. After two header bytes, Run loops:
 * top up the bit buffer, decode one literal or match through lookup tables, check that its bits
 * really arrived, then store it. The window serves as both output buffer and match history, so a
 * full block is written and slid down before decoding continues.
 */
#include "library/codec/explode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "library/codec/code_tables.h"

namespace qm {
namespace {

using codec::kEndLength;
using codec::kMaxMatch;

// Decoding tables indexed by the next stream bits (first bit in bit 0).
struct LengthEntry {
  std::uint8_t codeBits;
  std::uint8_t extraBits;
  std::uint16_t base;
};
struct DistanceEntry {
  std::uint8_t codeBits;
  std::uint8_t symbol;
};
struct LiteralEntry {
  std::uint8_t codeBits;
  std::uint8_t symbol;
};

// Each width equals the longest code of its kind, so a single lookup settles a symbol.
constexpr unsigned kLengthLookupBits = 7;
constexpr unsigned kDistanceLookupBits = 8;
constexpr unsigned kLiteralLookupBits = 13;

struct DecodeTables {
  std::array<LengthEntry, 1u << kLengthLookupBits> length{};
  std::array<DistanceEntry, 1u << kDistanceLookupBits> distance{};
  std::array<LiteralEntry, 1u << kLiteralLookupBits> literal{};
};

// Every code of the format is complete, so each table slot gets a symbol.
template <typename Entry, std::size_t N, std::size_t M, typename Make>
void Fill(std::array<Entry, N>& table, const std::array<codec::PrefixCode, M>& codes, Make make) {
  for (std::size_t symbol = 0; symbol < M; ++symbol) {
    const codec::PrefixCode c = codes[symbol];
    // A code fills the low bits of the index, and the bits above it may be anything. In the 7-bit
    // table a 3-bit code 5 therefore takes slots 5, 13, 21 and so on up to 125.
    for (std::size_t index = c.code; index < N; index += std::size_t{1} << c.bits) table[index] = make(symbol, c);
  }
}

DecodeTables BuildDecodeTables() {
  const codec::CodeTables& codes = codec::Tables();
  DecodeTables t;
  Fill(t.length, codes.length, [](std::size_t s, codec::PrefixCode c) {
    return LengthEntry{c.bits, codec::kLengthExtra[s], codec::kLengthBase[s]};
  });
  Fill(t.distance, codes.distance, [](std::size_t s, codec::PrefixCode c) {
    return DistanceEntry{c.bits, static_cast<std::uint8_t>(s)};
  });
  Fill(t.literal, codes.literal, [](std::size_t s, codec::PrefixCode c) {
    return LiteralEntry{c.bits, static_cast<std::uint8_t>(s)};
  });
  return t;
}

const DecodeTables& GetDecodeTables() {
  static const DecodeTables tables = BuildDecodeTables();
  return tables;
}

inline std::uint64_t LoadLittle64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Largest number of stream bits one item (flag, length, extra bits, distance
// code, distance low bits) can take.
constexpr int kMaxItemBits = 1 + 7 + 8 + 8 + 6;

class Exploder {
 public:
  Exploder(const ExplodeReader& read, const ExplodeWriter& write)
      : read_(read), write_(write), input_(new std::uint8_t[kInputSize]), window_(new std::uint8_t[kWindowSize]) {}

  int Run();

 private:
  static constexpr std::size_t kInputSize = 32768;
  static constexpr std::size_t kBlock = 4096;
  // The window keeps 4096 bytes of history below kBlock and the block being
  // produced above it; the slack takes a match that runs past the block end
  // plus the overshoot of the wide copies.
  static constexpr std::size_t kWindowSize = 2 * kBlock + kMaxMatch + 32;

  bool FetchInput();
  void Refill();
  bool ReadHeaderByte(unsigned& value);
  void Consume(int bits) {
    bitBuffer_ >>= bits;
    bitCount_ -= bits;
  }
  void FlushBlock();
  void FlushRest();
  void CopyMatch(std::size_t distance, std::size_t length);

  // Held by reference: both callbacks must outlive the object.
  const ExplodeReader& read_;
  const ExplodeWriter& write_;
  std::unique_ptr<std::uint8_t[]> input_;
  std::unique_ptr<std::uint8_t[]> window_;
  const std::uint8_t* inPos_ = nullptr;
  const std::uint8_t* inEnd_ = nullptr;
  bool inputDone_ = false;
  std::uint64_t bitBuffer_ = 0;  // bits at and above bitCount_ are zero or the stream's own next bits
  int bitCount_ = 0;
  std::size_t outPos_ = kBlock;  // next byte of output in window_
  // The first flush takes this from 4096 to 0; from then on a full 4096 bytes of history exist and
  // the distance check in Run cannot fail.
  std::size_t start_ = kBlock;   // first valid byte of output in window_
};

bool Exploder::FetchInput() {
  if (inputDone_) return false;
  std::size_t count = read_(input_.get(), kInputSize);
  if (count == 0) {
    // Remembered so that the reader is not called again once it has returned 0.
    inputDone_ = true;
    return false;
  }
  if (count > kInputSize) count = kInputSize;  // a reader that overstates its count
  inPos_ = input_.get();
  inEnd_ = inPos_ + count;
  return true;
}

void Exploder::Refill() {
  if (inEnd_ - inPos_ >= 8) {
    // Loads eight bytes but advances only past those that fit whole. With 13 bits held, 6 bytes
    // are taken and the count becomes 13 | 56 = 61. Bits of the seventh byte may already be in the
    // buffer; the next refill ORs the same values over them.
    bitBuffer_ |= LoadLittle64(inPos_) << bitCount_;
    inPos_ += (63 - bitCount_) >> 3;
    bitCount_ |= 56;
    return;
  }
  // Near the end of the input buffer bytes go in singly, so a refill can span two reads. When the
  // input runs out, the count stays low and Run notices.
  while (bitCount_ <= 56) {
    if (inPos_ == inEnd_ && !FetchInput()) return;
    bitBuffer_ |= static_cast<std::uint64_t>(*inPos_++) << bitCount_;
    bitCount_ += 8;
  }
}

bool Exploder::ReadHeaderByte(unsigned& value) {
  if (inPos_ == inEnd_ && !FetchInput()) return false;
  value = *inPos_++;
  return true;
}

// Needs outPos_ at 2 * kBlock or beyond. At 8200, 4096 bytes are written, 4104 are moved down and
// outPos_ becomes 4104, which keeps the 8 bytes of a match that ran over. Source and destination
// then overlap, hence memmove.
void Exploder::FlushBlock() {
  write_(window_.get() + kBlock, kBlock);
  std::memmove(window_.get(), window_.get() + kBlock, outPos_ - kBlock);
  outPos_ -= kBlock;
  start_ = start_ > kBlock ? start_ - kBlock : 0;
}

// Also reached after a decoding error, so output produced before it still gets to the writer.
void Exploder::FlushRest() {
  if (outPos_ > kBlock) write_(window_.get() + kBlock, outPos_ - kBlock);
  outPos_ = kBlock;
}

// Chunks are never wider than the distance, so each one reads bytes already written even when a
// match overlaps its own output. Wide copies may overshoot the end, but outPos_ advances by the
// exact length and later output overwrites the excess.
void Exploder::CopyMatch(std::size_t distance, std::size_t length) {
  std::uint8_t* dst = window_.get() + outPos_;
  const std::uint8_t* src = dst - distance;
  std::uint8_t* const end = dst + length;
  outPos_ += length;
  if (distance >= 16) {
    do {
      std::memcpy(dst, src, 16);
      dst += 16;
      src += 16;
    } while (dst < end);
  } else if (distance >= 8) {
    do {
      std::memcpy(dst, src, 8);
      dst += 8;
      src += 8;
    } while (dst < end);
  } else if (distance == 1) {
    std::memset(dst, *src, length);
  } else {
    // Distances 2 to 7 must repeat their pattern bytewise: distance 3 after "abc" with length 7
    // gives "abcabca".
    do *dst++ = *src++;
    while (dst < end);
  }
}

int Exploder::Run() {
  unsigned mode = 0;
  unsigned dictionaryCode = 0;
  if (!ReadHeaderByte(mode) || !ReadHeaderByte(dictionaryCode)) return kExplodeAborted;
  if (dictionaryCode < 4 || dictionaryCode > 6) return kExplodeBadDictionary;
  if (mode > 1) return kExplodeBadLiteralMode;
  const bool codedLiterals = mode == 1;
  // The code is itself the number of low distance bits: 4, 5 and 6 reach back 1024, 2048 and 4096
  // bytes.
  const int dictionaryBits = static_cast<int>(dictionaryCode);
  const DecodeTables& tables = GetDecodeTables();

  int result = kExplodeOk;
  for (;;) {
    if (bitCount_ < kMaxItemBits) Refill();
    // Decoding works on a copy, and lookups may run past the last real bit. Nothing is stored
    // until `used` has been compared with bitCount_.
    const std::uint64_t bits = bitBuffer_;
    if (bits & 1) {
      const LengthEntry le = tables.length[(bits >> 1) & ((1u << kLengthLookupBits) - 1)];
      int used = 1 + le.codeBits;
      const unsigned length = le.base + static_cast<unsigned>((bits >> used) & ((1u << le.extraBits) - 1));
      used += le.extraBits;
      // Length 519 is base 264 plus extra bits 255. No distance follows it, so it must be caught
      // before the distance lookup.
      if (length == kEndLength) {
        if (used > bitCount_) result = kExplodeAborted;
        break;
      }
      const DistanceEntry de = tables.distance[(bits >> used) & ((1u << kDistanceLookupBits) - 1)];
      used += de.codeBits;
      // Two-byte matches carry 2 low bits whatever the dictionary, so they reach at most 63 * 4 +
      // 3 + 1 = 256. With 6 low bits, symbol 5 and low value 9 give 5 * 64 + 9 + 1 = 330.
      const int lowBits = length == 2 ? 2 : dictionaryBits;
      const std::size_t distance =
          ((static_cast<std::size_t>(de.symbol) << lowBits) | ((bits >> used) & ((1u << lowBits) - 1))) + 1;
      used += lowBits;
      if (used > bitCount_) {
        result = kExplodeAborted;
        break;
      }
      Consume(used);
      // Rejects a match that starts before the first byte of output.
      if (distance > outPos_ - start_) {
        result = kExplodeBadData;
        break;
      }
      CopyMatch(distance, length);
    } else {
      unsigned literal;
      int used;
      if (codedLiterals) {
        const LiteralEntry e = tables.literal[(bits >> 1) & ((1u << kLiteralLookupBits) - 1)];
        literal = e.symbol;
        used = 1 + e.codeBits;
      } else {
        literal = static_cast<unsigned>((bits >> 1) & 0xFF);
        used = 9;
      }
      if (used > bitCount_) {
        result = kExplodeAborted;
        break;
      }
      Consume(used);
      window_[outPos_++] = static_cast<std::uint8_t>(literal);
    }
    // Checked after each item, so a match starts below 2 * kBlock and its overrun fits the slack.
    if (outPos_ >= 2 * kBlock) FlushBlock();
  }
  FlushRest();
  return result;
}

}  // namespace

int Explode(const ExplodeReader& read, const ExplodeWriter& write) {
  Exploder exploder(read, write);
  return exploder.Run();
}

// Appends to `out` without clearing it; on an error code, the bytes decoded so far remain there.
int ExplodeBuffer(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out) {
  std::size_t offset = 0;
  const ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) {
    // Becomes 0 once all is handed over, which FetchInput takes as the end of input.
    const std::size_t count = std::min(maxCount, packed.size() - offset);
    if (count > 0) std::memcpy(buffer, packed.data() + offset, count);
    offset += count;
    return count;
  };
  const ExplodeWriter write = [&](const std::uint8_t* data, std::size_t count) {
    out.insert(out.end(), data, data + count);
  };
  return Explode(read, write);
}

}  // namespace qm
