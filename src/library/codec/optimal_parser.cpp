#include "library/codec/optimal_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace qm::codec {
namespace {

// A step as the 32 bits it occupies in memory.
inline std::uint32_t StepBits(unsigned length, unsigned distance) {
  return std::bit_cast<std::uint32_t>(Step{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
}

constexpr Lanes kLaneIndex = {0, 1, 2, 3};

}  // namespace

BlockMatcher::BlockMatcher(std::span<const std::uint8_t> data, std::size_t start, unsigned maxDistance,
                           unsigned maxDepth, unsigned skipLength)
    : size_(data.size()), skipLength_(skipLength), finder_(data, maxDistance, maxDepth) {
  for (std::size_t pos = start > kMaxWindow ? start - kMaxWindow : 0; pos < start; ++pos) finder_.Insert(pos);
}

void BlockMatcher::Fill(std::size_t start, std::size_t end, BlockMatches& block) {
  end = std::min(end, size_);
  block.start = start;
  block.end = end;
  block.first.resize(end - start + 1);
  // The finder writes straight into the list, which grows ahead of it.
  std::vector<Match>& matches = block.matches;
  if (matches.size() < MatchFinder::kMaxMatches) matches.resize(4 * (end - start) + MatchFinder::kMaxMatches);
  std::uint32_t* const first = block.first.data();
  std::size_t used = 0;
  std::size_t previous = 0;  // where the previous position's list starts
  for (std::size_t pos = start; pos < end; ++pos) {
    if (matches.size() - used < 2 * MatchFinder::kMaxMatches) matches.resize(2 * matches.size());
    Match* const out = matches.data() + used;
    first[pos - start] = static_cast<std::uint32_t>(used);
    std::size_t count;
    if (inherited_ > 0) {
      --inherited_;
      finder_.Insert(pos);
      // The previous list, one byte shorter; the previous list of the first
      // position of a block is kept in carry_.
      const Match* const from = pos == start ? carry_.data() : matches.data() + previous;
      count = 0;
      for (std::size_t i = 0; i < carryCount_; ++i) {
        out[count] = Match{static_cast<std::uint16_t>(from[i].length - 1), from[i].distance};
        count += from[i].length > kMinMatch;
      }
    } else {
      count = finder_.Find(pos, out);
      if (count > 0 && out[count - 1].length >= skipLength_) inherited_ = out[count - 1].length - 1u;
    }
    carryCount_ = count;
    previous = used;
    used += count;
  }
  first[end - start] = static_cast<std::uint32_t>(used);
  // The last list, for a next block that starts inside its match.
  if (end > start) std::copy_n(matches.data() + previous, carryCount_, carry_.data());
  matches.resize(used);
}

void Parser::Parse(std::span<const std::uint8_t> data, const BlockMatches& block, const StreamCoder& coder,
                   std::vector<Step>& steps) {
  constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
  const std::size_t span = block.end - block.start;
  // The last lanes of a match may look kLanes - 1 positions past its end.
  cost_.assign(span + kMaxMatch + kLanes, kUnreached);
  step_.resize(span + kMaxMatch + kLanes);
  for (unsigned length = kMinMatch; length <= kMaxMatch; ++length) lengthCost_[length] = coder.lengthBits[length];
  // Locals, so the stores below need not reload anything.
  std::uint32_t* const cost = cost_.data();
  Step* const step = step_.data();
  const unsigned niceLength = niceLength_;
  const unsigned dictSize = coder.dictSize;
  const auto relax = [cost, step](std::size_t target, std::uint32_t c, unsigned length, unsigned distance) {
    if (c < cost[target]) {
      cost[target] = c;
      step[target] = Step{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
    }
  };
  cost[0] = 0;
  const std::uint8_t* const bytes = data.data() + block.start;
  const Match* const matches = block.matches.data();
  for (std::size_t r = 0; r < span; ++r) {
    const std::uint32_t base = cost[r];
    if (base == kUnreached) continue;
    const Match* const mBegin = matches + block.first[r];
    const Match* mEnd = matches + block.first[r + 1];
    // Lists are ordered by distance: drop what lies beyond this dictionary.
    while (mEnd != mBegin && mEnd[-1].distance > dictSize) --mEnd;
    const std::size_t room = span - r;
    if (mEnd != mBegin && mEnd[-1].length >= niceLength && room >= kMinMatch) {
      // A long match is taken whole (cut at the block end): nothing inside it is explored.
      const unsigned length = static_cast<unsigned>(std::min<std::size_t>(mEnd[-1].length, room));
      const unsigned distance = mEnd[-1].distance;
      if (length > 2 || distance <= kMaxPairDistance) {
        relax(r + length, base + coder.MatchCost(length, distance), length, distance);
        continue;
      }
    }
    relax(r + 1, base + coder.literalBits[bytes[r]], 1, 0);
    // Each entry reaches the lengths above the previous entry's at its distance.
    unsigned length = kMinMatch;
    for (const Match* m = mBegin; m != mEnd; ++m) {
      const unsigned distance = m->distance;
      if (length == 2) {
        if (distance <= kMaxPairDistance) relax(r + 2, base + coder.MatchCost(2, distance), 2, distance);
        ++length;
      }
      // kLanes consecutive lengths at a time, the lanes past the entry's
      // length masked off: one loop exit to mispredict per entry instead of
      // one per length.
      const unsigned last = m->length;
      const unsigned next = std::max(length, last + 1);  // the loop overshoots by up to kLanes - 1
      const std::uint32_t withDistance = base + coder.longDistanceBits[distance];
      Lanes laneStep = StepBits(length, distance) + kLaneIndex * StepBits(1, 0);
      for (; length <= last; length += kLanes) {
        Lanes oldCost;
        Lanes oldStep;
        Lanes lengthCost;
        std::memcpy(&oldCost, cost + r + length, sizeof oldCost);
        std::memcpy(&oldStep, step + r + length, sizeof oldStep);
        std::memcpy(&lengthCost, lengthCost_.data() + length, sizeof lengthCost);
        const Lanes c = withDistance + lengthCost;
        const auto better = (c < oldCost) & (length + kLaneIndex <= last);
        oldCost = better ? c : oldCost;
        oldStep = better ? laneStep : oldStep;
        std::memcpy(cost + r + length, &oldCost, sizeof oldCost);
        std::memcpy(step + r + length, &oldStep, sizeof oldStep);
        laneStep += kLanes * StepBits(1, 0);
      }
      length = next;
    }
  }
  // Walk back from the block end, then hand out the steps in order.
  const std::size_t first = steps.size();
  for (std::size_t r = span; r > 0; r -= step_[r].length) steps.push_back(step_[r]);
  std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
}

}  // namespace qm::codec
