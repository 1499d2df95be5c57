#include "library/codec/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "library/codec/code_tables.h"

namespace qm::codec {

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, unsigned maxDistance, unsigned maxDepth)
    : data_(data),
      maxDistance_(std::min(maxDistance, kMaxWindow)),
      maxDepth_(std::max(maxDepth, 1u)),
      hashBits_(maxDistance_ <= 1024 ? 12 : maxDistance_ <= 2048 ? 13 : 14),
      slotMask_(2 * std::bit_ceil(std::max(maxDistance_, 1u)) - 1),
      head2_(1u << 16, 0),
      head3_(std::size_t{1} << hashBits_, kNone),
      tree_(2 * (std::size_t{slotMask_} + 1), kNone) {}

inline unsigned MatchFinder::Hash3(std::size_t pos) const {
  const std::uint32_t v = static_cast<std::uint32_t>(data_[pos]) | static_cast<std::uint32_t>(data_[pos + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[pos + 2]) << 16;
  return (v * 2654435761u) >> (32 - hashBits_);
}

namespace {

// Length of the common prefix of a and b, known to be at least `length`, at most `limit`.
inline unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned length, unsigned limit) {
  while (length + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    const std::uint64_t diff = x ^ y;
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return length + static_cast<unsigned>(std::countr_zero(diff)) / 8;
      } else {
        return length + static_cast<unsigned>(std::countl_zero(diff)) / 8;
      }
    }
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// The common length of the candidate b with a, and whether b's first
// differing byte is the smaller, reading whole words only: at least 8 bytes
// past `limit` must be readable. The bytes come from the words already
// loaded rather than from a second load on the critical path.
struct Comparison {
  unsigned length;
  bool smaller;
};
inline Comparison FarCompare(const std::uint8_t* a, const std::uint8_t* b, unsigned length, unsigned limit) {
  for (;;) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    const std::uint64_t diff = x ^ y;
    if (diff != 0) {
      // Bits before the first differing byte, in memory order.
      const unsigned skip = static_cast<unsigned>(std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                                            : std::countl_zero(diff)) &
                            ~7u;
      const unsigned shift = std::endian::native == std::endian::little ? skip : 56 - skip;
      const bool smaller = static_cast<std::uint8_t>(y >> shift) < static_cast<std::uint8_t>(x >> shift);
      return Comparison{std::min(length + skip / 8, limit), smaller};
    }
    length += 8;
    if (length >= limit) return Comparison{limit, false};
  }
}

}  // namespace

template <bool kReport, bool kFar>
std::size_t MatchFinder::Descend(std::size_t pos, unsigned limit, unsigned best, Match* out, std::size_t count) {
  // Locals, not members: the stores into the tree below could otherwise
  // alias them and force reloads in the loop.
  const std::uint8_t* const data = data_.data();
  const std::size_t maxDistance = maxDistance_;
  std::uint32_t* const tree = tree_.data();
  const std::size_t slotMask = slotMask_;
  const unsigned h = Hash3(pos);
  std::uint32_t candidate = head3_[h];
  head3_[h] = static_cast<std::uint32_t>(pos);
  // Where the next node found smaller (larger) than pos gets hung: first the
  // new root's own child slots, then the inner child of the last node that
  // went to that side.
  std::uint32_t* smallerSlot = tree + 2 * (pos & slotMask);
  std::uint32_t* largerSlot = smallerSlot + 1;
  unsigned smallerLength = 0;  // common prefix with everything on the smaller side
  unsigned largerLength = 0;
  const std::uint8_t* const cur = data + pos;
  unsigned depth = maxDepth_;
  for (;;) {
    if (candidate == kNone || pos - candidate > maxDistance || depth-- == 0) {
      *smallerSlot = kNone;
      *largerSlot = kNone;
      break;
    }
    std::uint32_t* const node = tree + 2 * (candidate & slotMask);
    const unsigned known = std::min(smallerLength, largerLength);
    unsigned length;
    bool smaller;
    if constexpr (kFar) {
      const Comparison c = FarCompare(cur, data + candidate, known, limit);
      length = c.length;
      smaller = c.smaller;
    } else {
      length = CommonLength(cur, data + candidate, known, limit);
      smaller = length < limit && data[candidate + length] < cur[length];
    }
    if constexpr (kReport) {
      // Written always, kept only when longer: a branch here would follow the data.
      out[count] = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(pos - candidate)};
      const bool longer = length > best;
      count += longer & (count + 1 < kMaxMatches);
      best = longer ? length : best;
    }
    if (length == limit) {
      // Equal as far as we compare: pos takes the candidate's place.
      *smallerSlot = node[0];
      *largerSlot = node[1];
      break;
    }
    if (smaller) {
      *smallerSlot = candidate;
      smallerSlot = &node[1];
      candidate = node[1];
      smallerLength = length;
    } else {
      *largerSlot = candidate;
      largerSlot = &node[0];
      candidate = node[0];
      largerLength = length;
    }
  }
  return count;
}

template <bool kReport>
std::size_t MatchFinder::DescendAt(std::size_t pos, unsigned limit, unsigned best, Match* out, std::size_t count) {
  // Far from the end, whole words may be read past the longest match.
  if (pos + kMaxMatch + 8 <= data_.size()) return Descend<kReport, true>(pos, limit, best, out, count);
  return Descend<kReport, false>(pos, limit, best, out, count);
}

void MatchFinder::Insert(std::size_t pos) {
  const std::size_t size = data_.size();
  if (pos + 1 < size) head2_[data_[pos] | data_[pos + 1] << 8] = static_cast<std::uint16_t>(pos);
  if (pos + 3 <= size) {
    const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, size - pos));
    DescendAt<false>(pos, limit, 0, nullptr, 0);
  }
}

std::size_t MatchFinder::Find(std::size_t pos, Match* out) {
  const std::size_t size = data_.size();
  if (pos + kMinMatch > size) return 0;
  const std::uint8_t* const data = data_.data();
  const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, size - pos));

  // The nearest byte pair gives the only useful length-2 match; when it is
  // longer the tree reports it anyway. The entry may be stale (from 65536 or
  // more bytes back): the bytes confirm it. Decided without branches, as the
  // outcome follows the data.
  std::uint16_t& pairSlot = head2_[data[pos] | data[pos + 1] << 8];
  const std::size_t pairDistance = static_cast<std::uint16_t>(pos - pairSlot);
  pairSlot = static_cast<std::uint16_t>(pos);
  const bool inReach = pairDistance - 1 < kMaxPairDistance && pairDistance <= pos;
  const std::size_t pair = inReach ? pos - pairDistance : pos;
  const bool third = limit > 2 && data[pair + 2] == data[pos + 2];
  const bool isPair = inReach & (data[pair] == data[pos]) & (data[pair + 1] == data[pos + 1]) & !third;
  out[0] = Match{2, static_cast<std::uint16_t>(pairDistance)};
  const std::size_t count = isPair ? 1 : 0;
  return limit >= 3 ? DescendAt<true>(pos, limit, 2, out, count) : count;
}

}  // namespace qm::codec
