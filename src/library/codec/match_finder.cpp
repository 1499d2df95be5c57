#include "library/codec/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "library/codec/code_tables.h"

namespace qm::codec {

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, unsigned maxDistance, unsigned maxChain)
    : data_(data),
      maxDistance_(std::min(maxDistance, kMaxWindow)),
      maxChain_(std::max(maxChain, 1u)),
      head2_(1u << 16, -1),
      head3_(1u << kHashBits, -1),
      prev3_(kWindowMask + 1, -1) {}

unsigned MatchFinder::Hash3(std::size_t pos) const {
  const std::uint32_t v = static_cast<std::uint32_t>(data_[pos]) | static_cast<std::uint32_t>(data_[pos + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[pos + 2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

unsigned MatchFinder::MatchLength(std::size_t pos, std::size_t candidate, unsigned limit) const {
  const std::uint8_t* a = data_.data() + pos;
  const std::uint8_t* b = data_.data() + candidate;
  unsigned length = 0;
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

void MatchFinder::Insert(std::size_t pos) {
  const std::size_t size = data_.size();
  if (pos + 1 < size) head2_[data_[pos] | data_[pos + 1] << 8] = static_cast<std::int32_t>(pos);
  if (pos + 2 < size) {
    const unsigned h = Hash3(pos);
    prev3_[pos & kWindowMask] = head3_[h];
    head3_[h] = static_cast<std::int32_t>(pos);
  }
}

std::size_t MatchFinder::Find(std::size_t pos, Match* out) {
  const std::size_t size = data_.size();
  std::size_t count = 0;
  if (pos + kMinMatch > size) {
    Insert(pos);
    return 0;
  }
  const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, size - pos));
  unsigned best = 1;

  // The nearest byte pair gives the only useful length-2 match, and may be longer.
  const std::int32_t pair = head2_[data_[pos] | data_[pos + 1] << 8];
  if (pair >= 0 && pos - static_cast<std::size_t>(pair) <= maxDistance_) {
    const unsigned distance = static_cast<unsigned>(pos - static_cast<std::size_t>(pair));
    const unsigned length = MatchLength(pos, static_cast<std::size_t>(pair), limit);
    if (length >= 3 || distance <= kMaxLongDistance) {
      out[count++] = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
      best = length;
    }
  }

  if (limit >= 3 && best < limit) {
    std::int32_t candidate = head3_[Hash3(pos)];
    unsigned chain = maxChain_;
    while (candidate >= 0 && chain-- > 0) {
      const std::size_t c = static_cast<std::size_t>(candidate);
      const std::size_t distance = pos - c;
      if (distance > maxDistance_) break;
      if (data_[c + best] == data_[pos + best] && data_[c] == data_[pos]) {
        const unsigned length = MatchLength(pos, c, limit);
        if (length > best && length >= 3) {
          out[count++] = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
          best = length;
          if (length >= limit || count == kMaxMatches) break;
        }
      }
      const std::int32_t next = prev3_[c & kWindowMask];
      if (next >= candidate) break;  // a slot reused by a newer position
      candidate = next;
    }
  }
  Insert(pos);
  return count;
}

}  // namespace qm::codec
