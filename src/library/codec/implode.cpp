#include "library/codec/implode.h"

#include <algorithm>
#include <array>
#include <limits>

#include "library/codec/code_tables.h"
#include "library/codec/match_finder.h"

namespace qm {
namespace {

using codec::kMaxLongDistance;
using codec::kMaxMatch;
using codec::Match;

// Search effort: candidates tried per position, and the match length from
// which the parse takes the match without looking at the positions inside it.
constexpr unsigned kMaxChain = 48;
constexpr unsigned kNiceLength = 160;
// Positions parsed together; the parse is optimal within a block.
constexpr std::size_t kParseBlock = 1u << 16;

unsigned DictionaryBits(unsigned dictionarySize) { return dictionarySize <= 1024 ? 4 : dictionarySize <= 2048 ? 5 : 6; }

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(std::uint32_t value, int bits) {
    buffer_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

// Exact bit costs and stream codes of one (literal mode, dictionary) pair.
struct StreamCoder {
  StreamCoder(LiteralMode mode, unsigned dictionarySize) : dictBits(DictionaryBits(dictionarySize)) {
    const codec::CodeTables& t = codec::Tables();
    dictSize = 64u << dictBits;
    for (unsigned b = 0; b < 256; ++b) {
      if (mode == LiteralMode::kAscii) {
        literalCode[b] = static_cast<std::uint16_t>(t.literal[b].code << 1);
        literalBits[b] = static_cast<std::uint8_t>(1 + t.literal[b].bits);
      } else {
        literalCode[b] = static_cast<std::uint16_t>(b << 1);
        literalBits[b] = 9;
      }
    }
    for (unsigned length = 2; length <= codec::kEndLength; ++length) {
      const unsigned cls = codec::LengthClass(length);
      const codec::PrefixCode c = t.length[cls];
      lengthCode[length] = 1u | c.code << 1 | (length - codec::kLengthBase[cls]) << (1 + c.bits);
      lengthBits[length] = static_cast<std::uint8_t>(1 + c.bits + codec::kLengthExtra[cls]);
    }
    for (unsigned d = 1; d <= codec::kMaxWindow; ++d) {
      const unsigned longSymbol = std::min((d - 1) >> dictBits, 63u);
      longDistanceBits[d] = static_cast<std::uint8_t>(t.distance[longSymbol].bits + dictBits);
      if (d <= kMaxLongDistance) shortDistanceBits[d] = static_cast<std::uint8_t>(t.distance[(d - 1) >> 2].bits + 2);
    }
  }

  unsigned MatchCost(unsigned length, unsigned distance) const {
    return lengthBits[length] + (length == 2 ? shortDistanceBits[distance] : longDistanceBits[distance]);
  }

  void PutLiteral(BitWriter& w, std::uint8_t b) const { w.Put(literalCode[b], literalBits[b]); }
  void PutMatch(BitWriter& w, unsigned length, unsigned distance) const {
    const codec::CodeTables& t = codec::Tables();
    w.Put(lengthCode[length], lengthBits[length]);
    const unsigned low = length == 2 ? 2 : dictBits;
    const codec::PrefixCode c = t.distance[(distance - 1) >> low];
    w.Put(c.code | ((distance - 1) & ((1u << low) - 1)) << c.bits, c.bits + low);
  }
  void PutEnd(BitWriter& w) const { w.Put(lengthCode[codec::kEndLength], lengthBits[codec::kEndLength]); }

  unsigned dictBits;
  unsigned dictSize;
  std::array<std::uint16_t, 256> literalCode{};
  std::array<std::uint8_t, 256> literalBits{};
  std::array<std::uint32_t, codec::kEndLength + 1> lengthCode{};
  std::array<std::uint8_t, codec::kEndLength + 1> lengthBits{};
  std::array<std::uint8_t, codec::kMaxWindow + 1> longDistanceBits{};
  std::array<std::uint8_t, kMaxLongDistance + 1> shortDistanceBits{};
};

struct EncoderSetting {
  LiteralMode mode;
  unsigned dictionarySize;
};

// The matches of one parse block, as found once and shared by every setting.
struct BlockMatches {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<std::uint32_t> first;  // per position: index of its first match; sentinel at the end
  std::vector<Match> matches;
};

// Fills blocks of positions with their match lists. Inside a match of at
// least kNiceLength the positions are not searched: their lists are the
// previous position's, one byte shorter, which is all a parse that takes the
// long match needs.
class BlockMatcher {
 public:
  BlockMatcher(std::span<const std::uint8_t> data, unsigned maxDistance)
      : size_(data.size()), finder_(data, maxDistance, kMaxChain) {}

  void Fill(std::size_t start, BlockMatches& block) {
    const std::size_t limit = std::min(size_, start + kParseBlock);
    block.start = start;
    block.end = limit;
    block.first.clear();
    block.matches.clear();
    for (std::size_t pos = start; pos < limit; ++pos) {
      block.first.push_back(static_cast<std::uint32_t>(block.matches.size()));
      if (inherited_ > 0) {
        --inherited_;
        finder_.Insert(pos);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < carryCount_; ++i) {
          if (carry_[i].length > codec::kMinMatch) {
            carry_[kept] = carry_[i];
            --carry_[kept].length;
            ++kept;
          }
        }
        carryCount_ = kept;
      } else {
        carryCount_ = finder_.Find(pos, carry_.data());
        if (carryCount_ > 0 && carry_[carryCount_ - 1].length >= kNiceLength) {
          inherited_ = carry_[carryCount_ - 1].length - 1u;
        }
      }
      block.matches.insert(block.matches.end(), carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(carryCount_));
    }
    block.first.push_back(static_cast<std::uint32_t>(block.matches.size()));
  }

 private:
  std::size_t size_;
  codec::MatchFinder finder_;
  std::array<Match, codec::MatchFinder::kMaxMatches> carry_{};
  std::size_t carryCount_ = 0;
  unsigned inherited_ = 0;  // positions still to take their list from the previous one
};

// Shortest-path parse over the block with the exact costs of one setting.
class Parser {
 public:
  void Parse(std::span<const std::uint8_t> data, const BlockMatches& block, const StreamCoder& coder, BitWriter& w) {
    const std::size_t span = block.end - block.start;
    cost_.assign(span + kMaxMatch + 1, kUnreached);
    stepLength_.assign(span + kMaxMatch + 1, 0);
    stepDistance_.assign(span + kMaxMatch + 1, 0);
    cost_[0] = 0;
    for (std::size_t r = 0; r < span; ++r) {
      const std::uint32_t base = cost_[r];
      if (base == kUnreached) continue;
      const Match* const mBegin = block.matches.data() + block.first[r];
      const Match* mEnd = block.matches.data() + block.first[r + 1];
      while (mEnd != mBegin && mEnd[-1].distance > coder.dictSize) --mEnd;
      const std::size_t room = span - r;
      if (mEnd != mBegin && mEnd[-1].length >= kNiceLength && room >= codec::kMinMatch) {
        // A long match is taken whole (cut at the block end): nothing inside it is explored.
        const unsigned length = static_cast<unsigned>(std::min<std::size_t>(mEnd[-1].length, room));
        const unsigned distance = mEnd[-1].distance;
        if (length > 2 || distance <= kMaxLongDistance) {
          Relax(r + length, base + coder.MatchCost(length, distance), length, distance);
          continue;
        }
      }
      Relax(r + 1, base + coder.literalBits[data[block.start + r]], 1, 0);
      unsigned previous = 1;
      for (const Match* m = mBegin; m != mEnd; ++m) {
        unsigned length = previous + 1;
        if (length == 2) {
          if (m->distance <= kMaxLongDistance) Relax(r + 2, base + coder.MatchCost(2, m->distance), 2, m->distance);
          ++length;
        }
        const std::uint32_t distanceCost = coder.longDistanceBits[m->distance];
        for (; length <= m->length; ++length) {
          Relax(r + length, base + coder.lengthBits[length] + distanceCost, length, m->distance);
        }
        previous = m->length;
      }
    }
    // Walk back from the block end, then emit forwards.
    path_.clear();
    for (std::size_t r = span; r > 0; r -= stepLength_[r]) path_.push_back(static_cast<std::uint32_t>(r));
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      const std::size_t r = *it;
      const unsigned length = stepLength_[r];
      if (length == 1) {
        coder.PutLiteral(w, data[block.start + r - 1]);
      } else {
        coder.PutMatch(w, length, stepDistance_[r]);
      }
    }
  }

 private:
  static constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

  void Relax(std::size_t target, std::uint32_t cost, unsigned length, unsigned distance) {
    if (cost < cost_[target]) {
      cost_[target] = cost;
      stepLength_[target] = static_cast<std::uint16_t>(length);
      stepDistance_[target] = static_cast<std::uint16_t>(distance);
    }
  }

  std::vector<std::uint32_t> cost_;
  std::vector<std::uint16_t> stepLength_;
  std::vector<std::uint16_t> stepDistance_;
  std::vector<std::uint32_t> path_;
};

std::vector<std::vector<std::uint8_t>> EncodeAll(std::span<const std::uint8_t> data,
                                                 std::span<const EncoderSetting> settings) {
  std::vector<std::vector<std::uint8_t>> outputs(settings.size());
  std::vector<StreamCoder> coders;
  std::vector<BitWriter> writers;
  coders.reserve(settings.size());
  writers.reserve(settings.size());
  unsigned maxDistance = 0;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    coders.emplace_back(settings[i].mode, settings[i].dictionarySize);
    maxDistance = std::max(maxDistance, coders.back().dictSize);
    outputs[i].reserve(data.size() / 2 + 16);
    outputs[i].push_back(static_cast<std::uint8_t>(settings[i].mode));
    outputs[i].push_back(static_cast<std::uint8_t>(coders.back().dictBits));
    writers.emplace_back(outputs[i]);
  }
  BlockMatcher matcher(data, maxDistance);
  BlockMatches block;
  Parser parser;
  for (std::size_t pos = 0; pos < data.size(); pos = block.end) {
    matcher.Fill(pos, block);
    for (std::size_t i = 0; i < settings.size(); ++i) parser.Parse(data, block, coders[i], writers[i]);
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    coders[i].PutEnd(writers[i]);
    writers[i].Finish();
  }
  return outputs;
}

unsigned ValidDictionarySize(unsigned requested) {
  return requested <= 1024 ? 1024 : requested <= 2048 ? 2048 : 4096;
}

}  // namespace

std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, LiteralMode mode, unsigned dictionarySize) {
  const EncoderSetting setting{mode, ValidDictionarySize(dictionarySize)};
  return std::move(EncodeAll(data, std::span(&setting, 1)).front());
}

PackedData PackBest(std::span<const std::uint8_t> data) {
  static constexpr std::array<EncoderSetting, 6> kSettings = {{
      {LiteralMode::kBinary, 1024},
      {LiteralMode::kBinary, 2048},
      {LiteralMode::kBinary, 4096},
      {LiteralMode::kAscii, 1024},
      {LiteralMode::kAscii, 2048},
      {LiteralMode::kAscii, 4096},
  }};
  std::vector<std::vector<std::uint8_t>> outputs = EncodeAll(data, kSettings);
  std::size_t best = 0;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    if (outputs[i].size() < outputs[best].size()) best = i;
  }
  PackedData result;
  if (outputs[best].size() < data.size()) {
    result.packing = Packing::kImploded;
    result.mode = kSettings[best].mode;
    result.dictionarySize = kSettings[best].dictionarySize;
    result.bytes = std::move(outputs[best]);
  } else {
    result.bytes.assign(data.begin(), data.end());
  }
  return result;
}

}  // namespace qm
