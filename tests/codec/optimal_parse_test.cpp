// The encoder's parse against a brute-force shortest path on small inputs:
// every earlier position is tried for every length, so the result is the
// smallest stream the format allows for the setting.
#include <gtest/gtest.h>

#include <limits>

#include "corpus.h"
#include "library/codec/code_tables.h"
#include "library/codec/encoder.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"

namespace qm {
namespace {

using testing::CorpusKind;

// One flag bit, the code of the length class, then the extra bits that pick the length within the
// class. The end code is priced the same way, through kEndLength.
std::size_t LengthBits(unsigned length) {
  const unsigned cls = codec::LengthClass(length);
  return 1 + codec::Tables().length[cls].bits + codec::kLengthExtra[cls];
}

// The low bits of distance - 1 are sent as they are and the rest selects one of 64 codes. With 4
// low bits, distance 1024 gives 1023 >> 4 = 63, the last code. A match of length 2 sends just 2
// low bits, which is why its distance has a tighter limit.
std::size_t DistanceBits(unsigned length, unsigned distance, unsigned dictBits) {
  const unsigned low = length == 2 ? 2 : dictBits;
  return codec::Tables().distance[(distance - 1) >> low].bits + low;
}

// Size in bytes of the smallest stream for the data.
std::size_t SmallestStream(const std::vector<std::uint8_t>& data, LiteralMode mode, unsigned dictBits) {
  const std::size_t n = data.size();
  const std::size_t window = std::size_t{64} << dictBits;
  // cost[i] is the fewest bits that produce the first i bytes. Each step leads forward, so cost[i]
  // is final once the loop reaches i, and the literal step from i - 1 has already replaced the
  // maximum, so the sums do not overflow.
  std::vector<std::size_t> cost(n + 1, std::numeric_limits<std::size_t>::max());
  cost[0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t literal = mode == LiteralMode::kAscii ? 1 + codec::Tables().literal[data[i]].bits : 9;
    cost[i + 1] = std::min(cost[i + 1], cost[i] + literal);
    // Keeps the distance within the window: at i = 1500 with a 1024-byte window, j starts at 476.
    for (std::size_t j = i >= window ? i - window : 0; j < i; ++j) {
      const unsigned distance = static_cast<unsigned>(i - j);
      // The comparison may run past i into the bytes being matched. Such overlap is legal, and it
      // is how a run is coded at distance 1.
      unsigned longest = 0;
      while (longest < codec::kMaxMatch && i + longest < n && data[j + longest] == data[i + longest]) ++longest;
      // Shorter lengths are tried too, since stopping early can open a cheaper way on from a later
      // position.
      for (unsigned length = 2; length <= longest; ++length) {
        if (length == 2 && distance > codec::kMaxPairDistance) continue;
        const std::size_t c = cost[i] + LengthBits(length) + DistanceBits(length, distance, dictBits);
        cost[i + length] = std::min(cost[i + length], c);
      }
    }
  }
  // Two header bytes, then the bits rounded up to whole bytes. Empty data gives 2 + (0 + 16 + 7) /
  // 8 = 4, the size of the empty stream.
  return 2 + (cost[n] + LengthBits(codec::kEndLength) + 7) / 8;
}

struct SmallCase {
  CorpusKind kind;
  std::size_t size;
};
// The inputs stay small because the search tries each pair of positions at each length. The one of
// 1300 bytes is longer than the 1024-byte window, so the distance limit comes into play.
constexpr SmallCase kSmallCases[] = {{CorpusKind::kText, 700}, {CorpusKind::kBinary, 700}, {CorpusKind::kRuns, 300},
                                     {CorpusKind::kText, 1300}, {CorpusKind::kRandom, 200}};

TEST(OptimalParse, FullEffortMatchesBruteForce) {
  // No depth limit and no shortcut for long matches: the parse is exact.
  codec::EncoderEffort full;
  // The depth of 65536 is far above the number of earlier positions in the longest case, and the
  // two lengths below lie one past what a match can reach.
  full.maxDepth = 1u << 16;
  full.niceLength = codec::kMaxMatch + 1;
  full.skipLength = codec::kMaxMatch + 1;
  for (const SmallCase& c : kSmallCases) {
    const auto data = testing::MakeCorpus(c.kind, c.size, 21);
    for (LiteralMode mode : {LiteralMode::kBinary, LiteralMode::kAscii}) {
      for (unsigned dictBits : {4u, 5u, 6u}) {
        const codec::EncoderSetting setting{mode, 64u << dictBits};
        const auto packed = codec::EncodeAll(data, std::span(&setting, 1), full).front();
        // Sizes are compared, not bytes, because different parses can tie for the smallest.
        EXPECT_EQ(packed.size(), SmallestStream(data, mode, dictBits))
            << testing::CorpusName(c.kind) << c.size << " mode " << static_cast<int>(mode) << " dict bits " << dictBits;
      }
    }
  }
}

TEST(OptimalParse, DefaultEffortIsWithinOnePercentOfTheSmallest) {
  for (const SmallCase& c : kSmallCases) {
    const auto data = testing::MakeCorpus(c.kind, c.size, 22);
    for (LiteralMode mode : {LiteralMode::kBinary, LiteralMode::kAscii}) {
      const std::size_t smallest = SmallestStream(data, mode, 6);
      const std::size_t ours = Implode(data, mode, 4096).size();
      // A stream below the minimum would mean that the cost model here and the encoder disagree
      // about the format.
      EXPECT_GE(ours, smallest);
      EXPECT_LE(static_cast<double>(ours), 1.01 * static_cast<double>(smallest)) << testing::CorpusName(c.kind);
    }
  }
}

TEST(OptimalParse, SameStreamOnAnyNumberOfThreads) {
  // Long enough to need at least four segments, so several threads have work to share.
  const auto data = testing::MakeCorpus(CorpusKind::kBinary, 3 * codec::kMaxSegmentSize + 1234, 3);
  const codec::EncoderSetting settings[] = {{LiteralMode::kBinary, 4096}, {LiteralMode::kAscii, 1024}};
  codec::EncoderEffort one;
  one.threads = 1;
  codec::EncoderEffort many;
  many.threads = 3;
  const auto a = codec::EncodeAll(data, settings, one);
  const auto b = codec::EncodeAll(data, settings, many);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a, b);
  // Equal streams could still be equally wrong, so each is decoded as well.
  for (const auto& stream : a) {
    std::vector<std::uint8_t> out;
    ASSERT_EQ(ExplodeBuffer(stream, out), kExplodeOk);
    EXPECT_EQ(out, data);
  }
}

TEST(OptimalParse, SettingsParsedInParallelGiveTheSameStreams) {
  const auto data = testing::MakeCorpus(CorpusKind::kText, 40000, 3);  // one segment
  const codec::EncoderSetting settings[] = {{LiteralMode::kBinary, 1024}, {LiteralMode::kBinary, 4096},
                                            {LiteralMode::kAscii, 2048}, {LiteralMode::kAscii, 4096}};
  codec::EncoderEffort one;
  one.threads = 1;
  codec::EncoderEffort many;
  many.threads = 4;
  const auto a = codec::EncodeAll(data, settings, one);
  EXPECT_EQ(a, codec::EncodeAll(data, settings, many));
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Coding several settings in one call must not change any of the streams: each equals what
    // Implode gives for that setting alone.
    EXPECT_EQ(a[i], Implode(data, settings[i].mode, settings[i].dictionarySize)) << i;
  }
}

TEST(OptimalParse, MatchesReachBackAcrossSegments) {
  // A block of noise repeated just after a segment boundary: the second copy
  // costs almost nothing only if the segment sees the window before it.
  auto noise = testing::MakeCorpus(CorpusKind::kRandom, 3000, 4);
  // The filler is 3000 bytes short of a segment, so the first copy of the noise ends exactly on
  // the boundary and the second opens the next segment, 3000 bytes back and within the 4096-byte
  // window.
  std::vector<std::uint8_t> data = testing::MakeCorpus(CorpusKind::kRandom, codec::kMaxSegmentSize - 3000, 5);
  data.insert(data.end(), noise.begin(), noise.end());
  data.insert(data.end(), noise.begin(), noise.end());
  const auto packed = Implode(data, LiteralMode::kBinary, 4096);
  // The price of the whole first segment as 9-bit literals. As literals the second copy would add
  // 3375 bytes, but six matches of up to 518 bytes cover it, and they fit in the 40 spare bytes
  // together with the header and end code.
  const std::size_t noiseCost = (codec::kMaxSegmentSize * 9 + 7) / 8;
  EXPECT_LT(packed.size(), noiseCost + 40);
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  EXPECT_EQ(out, data);
}

}  // namespace
}  // namespace qm
