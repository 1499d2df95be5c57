// Finds, for one position of the input, the nearest earlier occurrence of
// every match length: a list of (length, distance) pairs with lengths and
// distances both increasing, so each length is reached at its smallest
// (cheapest) distance.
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
  // maxDistance at most 4096; maxChain bounds the candidates tried per position.
  MatchFinder(std::span<const std::uint8_t> data, unsigned maxDistance, unsigned maxChain);

  // Positions must be visited in increasing order, each exactly once, by
  // either Find or Insert. Find writes at most kMaxMatches entries.
  std::size_t Find(std::size_t pos, Match* out);
  void Insert(std::size_t pos);

  static constexpr std::size_t kMaxMatches = 64;

 private:
  static constexpr unsigned kHashBits = 15;
  static constexpr std::size_t kWindowMask = 4095;

  unsigned Hash3(std::size_t pos) const;
  unsigned MatchLength(std::size_t pos, std::size_t candidate, unsigned limit) const;

  std::span<const std::uint8_t> data_;
  unsigned maxDistance_;
  unsigned maxChain_;
  std::vector<std::int32_t> head2_;  // last position of each byte pair
  std::vector<std::int32_t> head3_;  // last position of each 3-byte hash
  std::vector<std::int32_t> prev3_;  // earlier position with the same hash, by position & 4095
};

}  // namespace qm::codec
