// The fast level's parse of one segment: hash chains over 3-byte prefixes
// (a bounded number of candidates per position, nearest first), the last
// position of each byte pair for 2-byte matches, and a lazy choice with one
// position of lookahead, judged by the setting's bit costs. The window is
// at most 4096 bytes, so a deep chain stays cheap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "library/codec/optimal_parser.h"
#include "library/codec/stream_coder.h"

namespace qm::codec {

struct FastEffort {
  unsigned maxChain = 128;    // candidates tried per position
  unsigned niceLength = 128;  // a match this long ends the search and is taken without lookahead
};

class FastParser {
 public:
  FastParser(std::span<const std::uint8_t> data, const StreamCoder& coder, const FastEffort& effort);

  // Appends the steps that cover [start, end) exactly; the window before
  // start (up to the dictionary size) is entered first.
  void Parse(std::size_t start, std::size_t end, std::vector<Step>& steps);

 private:
  static constexpr unsigned kHashBits = 13;
  static constexpr unsigned kChainMask = 8191;  // more than the largest window
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  Match Find(std::size_t pos, std::size_t end) const;
  void Insert(std::size_t pos);
  int Saving(const Match& m, std::size_t pos) const;  // bits saved against literals
  bool Pays(const Match& m, std::size_t pos) const;
  bool LaterIsBetter(const Match& now, const Match& later, std::size_t pos) const;
  unsigned LiteralBits(std::size_t from, std::size_t to) const;

  std::span<const std::uint8_t> data_;
  const StreamCoder& coder_;
  FastEffort effort_;
  std::vector<std::uint32_t> head3_;
  std::vector<std::uint32_t> chain_;
  // The last position of each byte pair, in a table each thread keeps (too
  // large to clear for every segment): entries carry the generation of the
  // parse that wrote them.
  struct Pairs {
    std::vector<std::uint64_t> entries;
    std::uint32_t generation;
  };
  static Pairs& PairTable();
  std::uint32_t LastPair(std::uint32_t pair) const;
  Pairs& pairs_;
};

}  // namespace qm::codec
