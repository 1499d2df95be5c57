#include "library/codec/fast_parser.h"

#include <algorithm>
#include <cstring>

namespace qm::codec {
namespace {

inline std::uint32_t Load3(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

inline std::uint32_t Load4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

template <unsigned Bits>
inline std::uint32_t Hash(std::uint32_t key) {
  return (key * 2654435761u) >> (32 - Bits);
}

// Bytes equal at a and b, at most limit (b after a).
inline unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
  unsigned n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<unsigned>(__builtin_ctzll(x ^ y)) / 8;  // little-endian hosts
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

FastParser::FastParser(std::span<const std::uint8_t> data, const StreamCoder& coder, const FastEffort& effort)
    : data_(data),
      coder_(coder),
      effort_(effort),
      head4_(std::size_t{1} << kHashBits, kNone),
      chain_(kChainMask + 1, kNone),
      last_(LastSeenTable()) {
  // A new generation makes every entry of earlier parses on this thread stale.
  if (++last_.generation == 0) {
    std::fill(last_.pairs.begin(), last_.pairs.end(), 0);
    std::fill(last_.triples.begin(), last_.triples.end(), 0);
    last_.generation = 1;
  }
}

FastParser::LastSeen& FastParser::LastSeenTable() {
  thread_local LastSeen table{std::vector<std::uint64_t>(std::size_t{1} << 16, 0),
                              std::vector<std::uint64_t>(std::size_t{1} << 16, 0), 0};
  return table;
}

std::uint32_t FastParser::Last(const std::vector<std::uint64_t>& table, std::uint32_t slot) const {
  const std::uint64_t entry = table[slot];
  return entry >> 32 == last_.generation ? static_cast<std::uint32_t>(entry) : kNone;
}

void FastParser::Remember(std::vector<std::uint64_t>& table, std::uint32_t slot, std::size_t pos) {
  table[slot] = std::uint64_t{last_.generation} << 32 | pos;
}

void FastParser::Insert(std::size_t pos) {
  if (pos + 2 >= data_.size()) return;
  const std::uint8_t* p = data_.data() + pos;
  const std::uint32_t key = Load3(p);
  Remember(last_.triples, Hash<16>(key), pos);
  Remember(last_.pairs, key & 0xFFFF, pos);
  if (pos + 3 >= data_.size()) return;
  const std::uint32_t h4 = Hash<kHashBits>(Load4(p));
  chain_[pos & kChainMask] = head4_[h4];
  head4_[h4] = static_cast<std::uint32_t>(pos);
}

Match FastParser::Find(std::size_t pos, std::size_t end) const {
  Match best{0, 0};
  const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, end - pos));
  if (limit < kMinMatch || pos + 2 >= data_.size()) return best;
  const std::uint8_t* const p = data_.data() + pos;
  const std::uint32_t key = Load3(p);
  if (limit >= 4 && pos + 3 < data_.size()) {
    const std::uint32_t key4 = Load4(p);
    std::uint32_t candidate = head4_[Hash<kHashBits>(key4)];
    unsigned bestLength = 3;
    for (unsigned tries = effort_.maxChain; candidate != kNone && tries > 0; --tries) {
      const std::size_t distance = pos - candidate;
      if (distance > coder_.dictSize) break;
      const std::uint8_t* const c = data_.data() + candidate;
      if (c[bestLength] == p[bestLength] && Load4(c) == key4) {
        const unsigned length = CommonLength(c, p, limit);
        if (length > bestLength) {
          bestLength = length;
          best = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
          if (length >= effort_.niceLength || length == limit) break;
        }
      }
      candidate = chain_[candidate & kChainMask];
    }
  }
  // No longer match: the nearest triple, the cheapest of its length.
  if (best.length == 0 && limit >= 3) {
    const std::uint32_t candidate = Last(last_.triples, Hash<16>(key));
    if (candidate != kNone && pos - candidate <= coder_.dictSize && Load3(data_.data() + candidate) == key) {
      best = Match{3, static_cast<std::uint16_t>(pos - candidate)};
    }
  }
  // A near pair can save more than a far triple.
  if (best.length <= 3) {
    const std::uint32_t candidate = Last(last_.pairs, key & 0xFFFF);
    if (candidate != kNone && pos - candidate <= kMaxPairDistance) {
      const Match pair{2, static_cast<std::uint16_t>(pos - candidate)};
      if (best.length == 0 || Saving(pair, pos) > Saving(best, pos)) best = pair;
    }
  }
  return best;
}

unsigned FastParser::LiteralBits(std::size_t from, std::size_t to) const {
  unsigned bits = 0;
  for (std::size_t i = from; i < to; ++i) bits += coder_.literalBits[data_[i]];
  return bits;
}

int FastParser::Saving(const Match& m, std::size_t pos) const {
  return static_cast<int>(LiteralBits(pos, pos + m.length)) - static_cast<int>(coder_.MatchCost(m.length, m.distance));
}

// Short matches far back can cost more than their bytes as literals.
bool FastParser::Pays(const Match& m, std::size_t pos) const {
  if (m.length < kMinMatch) return false;
  if (m.length > 6) return true;
  return Saving(m, pos) > 0;
}

// A literal at pos, then the match at pos + 1, beats the match at pos when
// it costs fewer bits per byte covered and also over the same bytes (the
// shorter cover completed with literals): either test alone lets through
// choices that lose more than they gain.
bool FastParser::LaterIsBetter(const Match& now, const Match& later, std::size_t pos) const {
  if (!Pays(later, pos + 1)) return false;
  const unsigned matchNow = coder_.MatchCost(now.length, now.distance);
  const unsigned matchLater = coder_.literalBits[data_[pos]] + coder_.MatchCost(later.length, later.distance);
  if (std::uint64_t{matchLater} * now.length >= std::uint64_t{matchNow} * (later.length + 1u)) return false;
  const std::size_t endNow = pos + now.length;
  const std::size_t endLater = pos + 1 + later.length;
  constexpr std::size_t kFarEnough = 16;  // beyond this the longer cover wins outright
  if (endLater > endNow + kFarEnough) return true;
  if (endNow > endLater + kFarEnough) return false;
  const std::size_t end = std::max(endNow, endLater);
  return matchLater + LiteralBits(endLater, end) < matchNow + LiteralBits(endNow, end);
}

void FastParser::Parse(std::size_t start, std::size_t end, std::vector<Step>& steps) {
  for (std::size_t pos = start > coder_.dictSize ? start - coder_.dictSize : 0; pos < start; ++pos) Insert(pos);
  // The match found at pos + 1 (already entered), when found is 1.
  Match ahead{0, 0};
  unsigned found = 0;
  std::size_t entered = start;  // positions before this are in the tables
  const auto findAt = [&](std::size_t at) {
    const Match m = Find(at, end);
    Insert(at);
    entered = at + 1;
    return m;
  };
  std::size_t pos = start;
  Match current = findAt(pos);
  while (pos < end) {
    bool literal = !Pays(current, pos);
    if (!literal && current.length < effort_.niceLength) {
      // Look one position ahead for a cheaper cover.
      if (pos + 1 < end) {
        if (found == 0) ahead = findAt(pos + 1), found = 1;
        literal = LaterIsBetter(current, ahead, pos);
      }
    }
    if (literal) {
      steps.push_back(Step{1, 0});
      ++pos;
      if (pos >= end) break;
      if (found > 0) {
        current = ahead;
        found = 0;
      } else {
        current = findAt(pos);
      }
      continue;
    }
    steps.push_back(Step{current.length, current.distance});
    const unsigned length = current.length;
    pos += length;
    found = 0;
    for (std::size_t i = entered; i < pos; ++i) Insert(i);
    if (pos < end) current = findAt(pos);
  }
}

}  // namespace qm::codec
