#include "library/codec/optimal_parser.h"

#include <algorithm>
#include <limits>

namespace qm::codec {

BlockMatcher::BlockMatcher(std::span<const std::uint8_t> data, std::size_t start, unsigned maxDistance,
                           unsigned maxDepth, unsigned skipLength)
    : size_(data.size()), skipLength_(skipLength), finder_(data, maxDistance, maxDepth) {
  for (std::size_t pos = start > kMaxWindow ? start - kMaxWindow : 0; pos < start; ++pos) finder_.Insert(pos);
}

void BlockMatcher::Fill(std::size_t start, std::size_t end, BlockMatches& block) {
  end = std::min(end, size_);
  block.start = start;
  block.end = end;
  block.first.clear();
  block.matches.clear();
  block.first.reserve(end - start + 1);
  for (std::size_t pos = start; pos < end; ++pos) {
    block.first.push_back(static_cast<std::uint32_t>(block.matches.size()));
    if (inherited_ > 0) {
      --inherited_;
      finder_.Insert(pos);
      std::size_t kept = 0;
      for (std::size_t i = 0; i < carryCount_; ++i) {
        if (carry_[i].length > kMinMatch) {
          carry_[kept] = Match{static_cast<std::uint16_t>(carry_[i].length - 1), carry_[i].distance};
          ++kept;
        }
      }
      carryCount_ = kept;
    } else {
      carryCount_ = finder_.Find(pos, carry_.data());
      if (carryCount_ > 0 && carry_[carryCount_ - 1].length >= skipLength_) {
        inherited_ = carry_[carryCount_ - 1].length - 1u;
      }
    }
    block.matches.insert(block.matches.end(), carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(carryCount_));
  }
  block.first.push_back(static_cast<std::uint32_t>(block.matches.size()));
}

void Parser::Parse(std::span<const std::uint8_t> data, const BlockMatches& block, const StreamCoder& coder,
                   std::vector<Step>& steps) {
  constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
  const std::size_t span = block.end - block.start;
  cost_.assign(span + kMaxMatch + 1, kUnreached);
  step_.resize(span + kMaxMatch + 1);
  cost_[0] = 0;
  const std::uint8_t* const bytes = data.data() + block.start;
  for (std::size_t r = 0; r < span; ++r) {
    const std::uint32_t base = cost_[r];
    if (base == kUnreached) continue;
    const Match* const mBegin = block.matches.data() + block.first[r];
    const Match* mEnd = block.matches.data() + block.first[r + 1];
    // Lists are ordered by distance: drop what lies beyond this dictionary.
    while (mEnd != mBegin && mEnd[-1].distance > coder.dictSize) --mEnd;
    const std::size_t room = span - r;
    if (mEnd != mBegin && mEnd[-1].length >= niceLength_ && room >= kMinMatch) {
      // A long match is taken whole (cut at the block end): nothing inside it is explored.
      const unsigned length = static_cast<unsigned>(std::min<std::size_t>(mEnd[-1].length, room));
      const unsigned distance = mEnd[-1].distance;
      if (length > 2 || distance <= kMaxPairDistance) {
        Relax(r + length, base + coder.MatchCost(length, distance), length, distance);
        continue;
      }
    }
    Relax(r + 1, base + coder.literalBits[bytes[r]], 1, 0);
    // Each entry reaches the lengths above the previous entry's at its distance.
    unsigned length = kMinMatch;
    for (const Match* m = mBegin; m != mEnd; ++m) {
      if (length == 2) {
        if (m->distance <= kMaxPairDistance) Relax(r + 2, base + coder.MatchCost(2, m->distance), 2, m->distance);
        ++length;
      }
      const std::uint32_t withDistance = base + coder.longDistanceBits[m->distance];
      for (; length <= m->length; ++length) Relax(r + length, withDistance + coder.lengthBits[length], length, m->distance);
    }
  }
  // Walk back from the block end, then hand out the steps in order.
  const std::size_t first = steps.size();
  for (std::size_t r = span; r > 0; r -= step_[r].length) steps.push_back(step_[r]);
  std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
}

}  // namespace qm::codec
