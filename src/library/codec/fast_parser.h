// The fast level's parse of one segment: hash chains over 4-byte prefixes
// (a bounded number of candidates per position, nearest first), the last
// position of each 3-byte prefix and of each byte pair for the short
// matches, and a lazy choice with one position of lookahead, judged by the
// setting's bit costs. The window is at most 4096 bytes, so a deep chain
// stays cheap; chaining 4-byte prefixes keeps the short candidates, which
// code data is full of, off the chains.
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
  unsigned maxChain = 1024;   // candidates tried per position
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
  std::vector<std::uint32_t> head4_;
  std::vector<std::uint32_t> chain_;
  // The last position of each byte pair and of each 3-byte prefix (hashed
  // to 16 bits), in tables each thread keeps (too large to clear for every
  // segment): entries carry the generation of the parse that wrote them.
  struct LastSeen {
    std::vector<std::uint64_t> pairs;
    std::vector<std::uint64_t> triples;
    std::uint32_t generation;
  };
  static LastSeen& LastSeenTable();
  std::uint32_t Last(const std::vector<std::uint64_t>& table, std::uint32_t slot) const;
  void Remember(std::vector<std::uint64_t>& table, std::uint32_t slot, std::size_t pos);
  LastSeen& last_;
};

}  // namespace qm::codec
