// Finds, for one position of the input, the nearest earlier occurrence of
// every match length: a list of (length, distance) pairs with lengths and
// distances both increasing, so each length is reached at its smallest
// (cheapest) distance.
//
// The positions of the window that share a 3-byte hash are kept in a binary
// search tree ordered by the bytes that follow them, where every node is
// newer than the nodes below it. A new position is inserted at the root by
// splitting the tree along its search path; that path passes the newest
// position sharing each prefix length, so the nearest match of every length
// is seen on the way down, in order of growing distance. Two-byte matches
// come from a table of the last position of each byte pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::codec {

struct Match {
  std::uint16_t length;
  std::uint16_t distance;
};

class MatchFinder {
 public:
  // maxDistance at most 4096; maxDepth bounds the tree nodes visited per position.
  MatchFinder(std::span<const std::uint8_t> data, unsigned maxDistance, unsigned maxDepth);

  // Positions must be visited in increasing order, each exactly once, by
  // either Find or Insert. Find writes at most kMaxMatches entries.
  std::size_t Find(std::size_t pos, Match* out);
  void Insert(std::size_t pos);

  static constexpr std::size_t kMaxMatches = 64;

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  unsigned Hash3(std::size_t pos) const;
  template <bool kReport, bool kFar>
  std::size_t Descend(std::size_t pos, unsigned limit, unsigned best, Match* out, std::size_t count);
  template <bool kReport>
  std::size_t DescendAt(std::size_t pos, unsigned limit, unsigned best, Match* out, std::size_t count);

  std::span<const std::uint8_t> data_;
  unsigned maxDistance_;
  unsigned maxDepth_;
  // Tables sized to the window, so the small dictionaries work in less cache:
  // a few hash slots per position, and tree slots for twice the window, so a
  // node's slots are never those of a position still inside it.
  unsigned hashBits_;
  unsigned slotMask_;
  std::vector<std::uint16_t> head2_;  // last position of each byte pair, modulo 65536
  std::vector<std::uint32_t> head3_;  // root of the tree of each 3-byte hash
  std::vector<std::uint32_t> tree_;   // per slot: the smaller and the larger child
};

}  // namespace qm::codec
