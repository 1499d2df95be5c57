// The parse of one stretch of input: the matches of every position, found
// once, then for each setting the cheapest sequence of literals and matches
// by the exact bit costs of that setting (a shortest path over positions).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "library/codec/match_finder.h"
#include "library/codec/stream_coder.h"

namespace qm::codec {

// One step of a parse: a literal (length 1) or a match.
struct Step {
  std::uint16_t length;
  std::uint16_t distance;
};
static_assert(sizeof(Step) == sizeof(std::uint32_t));

struct BlockMatches {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<std::uint32_t> first;  // per position: index of its first match; sentinel at the end
  std::vector<Match> matches;
};

// Fills consecutive blocks with the match lists of their positions. Inside a
// match of at least skipLength the positions are not searched: their lists
// are the previous position's, one byte shorter.
class BlockMatcher {
 public:
  // Positions before `start` (up to a window back) are entered first, so
  // matches may reach into them.
  BlockMatcher(std::span<const std::uint8_t> data, std::size_t start, unsigned maxDistance, unsigned maxDepth,
               unsigned skipLength);

  void Fill(std::size_t start, std::size_t end, BlockMatches& block);

 private:
  std::size_t size_;
  unsigned skipLength_;
  MatchFinder finder_;
  std::array<Match, MatchFinder::kMaxMatches> carry_{};
  std::size_t carryCount_ = 0;
  unsigned inherited_ = 0;  // positions still to take their list from the previous one
};

// Four costs (or steps) side by side, for relaxing consecutive lengths at once.
inline constexpr unsigned kLanes = 4;
using Lanes = std::uint32_t __attribute__((vector_size(kLanes * sizeof(std::uint32_t))));

class Parser {
 public:
  explicit Parser(unsigned niceLength) : niceLength_(niceLength) {}

  // Appends the cheapest steps that cover the block exactly.
  void Parse(std::span<const std::uint8_t> data, const BlockMatches& block, const StreamCoder& coder,
             std::vector<Step>& steps);

 private:
  unsigned niceLength_;
  std::vector<std::uint32_t> cost_;
  std::vector<Step> step_;  // the step that reaches each position most cheaply
  std::array<std::uint32_t, kMaxMatch + kLanes> lengthCost_{};  // bits of each length, as lanes can load them
};

}  // namespace qm::codec
