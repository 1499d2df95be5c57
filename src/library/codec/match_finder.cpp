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
      head2_(1u << 16, 0),
      head3_(1u << kHashBits, kNone),
      tree_(2 * (kSlotMask + 1), kNone) {}

inline unsigned MatchFinder::Hash3(std::size_t pos) const {
  const std::uint32_t v = static_cast<std::uint32_t>(data_[pos]) | static_cast<std::uint32_t>(data_[pos + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[pos + 2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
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

}  // namespace

template <bool kReport>
std::size_t MatchFinder::Descend(std::size_t pos, unsigned limit, unsigned best, Match* out, std::size_t count) {
  // Locals, not members: the stores into the tree below could otherwise
  // alias them and force reloads in the loop.
  const std::uint8_t* const data = data_.data();
  const std::size_t maxDistance = maxDistance_;
  std::uint32_t* const tree = tree_.data();
  const unsigned h = Hash3(pos);
  std::uint32_t candidate = head3_[h];
  head3_[h] = static_cast<std::uint32_t>(pos);
  // Where the next node found smaller (larger) than pos gets hung: first the
  // new root's own child slots, then the inner child of the last node that
  // went to that side.
  std::uint32_t* smallerSlot = tree + 2 * (pos & kSlotMask);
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
    std::uint32_t* const node = tree + 2 * (candidate & kSlotMask);
    const unsigned length = CommonLength(cur, data + candidate, std::min(smallerLength, largerLength), limit);
    if constexpr (kReport) {
      if (length > best && count < kMaxMatches) {
        out[count++] = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(pos - candidate)};
        best = length;
      }
    }
    if (length == limit) {
      // Equal as far as we compare: pos takes the candidate's place.
      *smallerSlot = node[0];
      *largerSlot = node[1];
      break;
    }
    if (data[candidate + length] < cur[length]) {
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

void MatchFinder::Insert(std::size_t pos) {
  const std::size_t size = data_.size();
  if (pos + 1 < size) head2_[data_[pos] | data_[pos + 1] << 8] = static_cast<std::uint16_t>(pos);
  if (pos + 3 <= size) {
    const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, size - pos));
    Descend<false>(pos, limit, 0, nullptr, 0);
  }
}

std::size_t MatchFinder::Find(std::size_t pos, Match* out) {
  const std::size_t size = data_.size();
  std::size_t count = 0;
  if (pos + kMinMatch > size) return 0;
  const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, size - pos));

  // The nearest byte pair gives the only useful length-2 match; when it is
  // longer the tree reports it anyway.
  // The entry may be stale (from 65536 or more bytes back): the bytes confirm it.
  std::uint16_t& pairSlot = head2_[data_[pos] | data_[pos + 1] << 8];
  const std::size_t pairDistance = static_cast<std::uint16_t>(pos - pairSlot);
  pairSlot = static_cast<std::uint16_t>(pos);
  if (pairDistance != 0 && pairDistance <= kMaxPairDistance && pairDistance <= pos) {
    const std::size_t pair = pos - pairDistance;
    if (data_[pair] == data_[pos] && data_[pair + 1] == data_[pos + 1] &&
        (limit == 2 || data_[pair + 2] != data_[pos + 2])) {
      out[count++] = Match{2, static_cast<std::uint16_t>(pairDistance)};
    }
  }
  unsigned best = 2;
  if (limit >= 3) count = Descend<true>(pos, limit, best, out, count);
  return count;
}

}  // namespace qm::codec
