// The decoder on damaged input: every case ends with a result, writes no
// block over 4096 bytes and, under the sanitizers, touches no memory outside
// its buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "corpus.h"
#include "fuzz/explode_check.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"
#include "storm_reference.h"
#include "test_support.h"

namespace qm {
namespace {

using testing::CorpusKind;

// Damage may still leave a decodable stream, so any result code from kExplodeOk to kExplodeAborted
// passes. What is fixed is the shape of the output: no block above 4096 bytes and none empty.
// Streams of 4 bytes or less skip the comparison because pklib refuses them even when they are
// valid.
void ExpectSoundRun(std::span<const std::uint8_t> packed, const std::string& what) {
  const auto run = testing::RunExplode(packed);
  EXPECT_GE(run.result, kExplodeOk) << what;
  EXPECT_LE(run.result, kExplodeAborted) << what;
  EXPECT_LE(run.largestBlock, 4096u) << what;
  EXPECT_EQ(run.emptyBlocks, 0u) << what;
  // Where ours decodes a damaged stream, the independent decoder agrees.
  if (run.result == kExplodeOk && packed.size() > 4) {
    const auto theirs = testing::StormExplode(packed);
    EXPECT_EQ(theirs.code, 0u) << what;
    EXPECT_EQ(theirs.bytes, run.out) << what;
  }
}

struct Source {
  CorpusKind kind;
  std::size_t size;
  LiteralMode mode;
  unsigned dictionary;
};

// Between them the entries use all four kinds of data, both literal modes and all three dictionary
// sizes.
constexpr Source kSources[] = {
    {CorpusKind::kText, 3000, LiteralMode::kAscii, 4096},
    {CorpusKind::kText, 3000, LiteralMode::kBinary, 1024},
    {CorpusKind::kBinary, 2500, LiteralMode::kBinary, 2048},
    {CorpusKind::kBinary, 2500, LiteralMode::kAscii, 1024},
    {CorpusKind::kRuns, 20000, LiteralMode::kBinary, 4096},
    {CorpusKind::kRandom, 600, LiteralMode::kAscii, 2048},
};

TEST(ExplodeRobustness, EveryTruncation) {
  for (const Source& s : kSources) {
    const auto packed = Implode(testing::MakeCorpus(s.kind, s.size), s.mode, s.dictionary);
    // The end code fills 16 bits at the tail, so losing even the last byte cuts into it. No prefix
    // is a complete stream, and each must end as aborted.
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
      const auto run = testing::RunExplode(std::span(packed).first(cut));
      ASSERT_EQ(run.result, kExplodeAborted) << testing::CorpusName(s.kind) << " cut at " << cut;
      ASSERT_LE(run.largestBlock, 4096u);
    }
  }
}

TEST(ExplodeRobustness, EverySingleBitFlipOfSmallStreams) {
  for (const Source& s : kSources) {
    // Just 300 bytes of data, whatever the source says, since each bit of the stream costs a full
    // decode.
    const auto data = testing::MakeCorpus(s.kind, 300, 4);
    const auto packed = Implode(data, s.mode, s.dictionary);
    // Starts at bit 0, so the two header bytes are damaged as well. Bit 19, for example, is mask
    // 0x08 of byte 2.
    for (std::size_t bit = 0; bit < packed.size() * 8; ++bit) {
      auto damaged = packed;
      damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      ExpectSoundRun(damaged, testing::CorpusName(s.kind) + " bit " + std::to_string(bit));
    }
  }
}

TEST(ExplodeRobustness, RandomBitFlipsOfLargerStreams) {
  // A fixed seed yields the same sequence on each run, so a failing trial number can be
  // reproduced.
  std::mt19937 rng(99);
  for (const Source& s : kSources) {
    const auto packed = Implode(testing::MakeCorpus(s.kind, s.size), s.mode, s.dictionary);
    for (int trial = 0; trial < 60; ++trial) {
      auto damaged = packed;
      // One to eight flips. The same bit may be drawn twice and so be restored, which does no
      // harm, as an intact stream also passes the check.
      const int flips = 1 + static_cast<int>(rng() % 8);
      for (int f = 0; f < flips; ++f) {
        // For a stream of 100 bytes this gives bits 16 to 799, that is, all of them after the
        // header.
        const std::size_t bit = 16 + rng() % ((damaged.size() - 2) * 8);  // keep the header
        damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      }
      ExpectSoundRun(damaged, testing::CorpusName(s.kind) + " trial " + std::to_string(trial));
    }
  }
}

TEST(ExplodeRobustness, RandomStreamsBehindValidHeaders) {
  std::mt19937 rng(5);
  for (std::uint8_t mode : {0, 1}) {
    for (std::uint8_t dict : {4, 5, 6}) {
      for (int trial = 0; trial < 150; ++trial) {
        std::vector<std::uint8_t> packed = {mode, dict};
        // Zero is possible and leaves a bare header with nothing behind it.
        const std::size_t length = rng() % 3000;
        for (std::size_t i = 0; i < length; ++i) packed.push_back(static_cast<std::uint8_t>(rng()));
        ExpectSoundRun(packed, "random " + std::to_string(trial));
      }
    }
  }
}

TEST(ExplodeRobustness, LongestOutputFromAShortStream) {
  // Matches of 518 at distance 1 expand 3 bytes into 518: the window flushes
  // block after block without overrunning.
  const std::vector<std::uint8_t> zeros(1u << 20, 0);
  const auto packed = Implode(zeros, LiteralMode::kBinary, 1024);
  const auto run = testing::RunExplode(packed);
  ASSERT_EQ(run.result, kExplodeOk);
  EXPECT_EQ(run.out, zeros);
  // Blocks come out at the full 4096 bytes although the stream uses a 1024-byte dictionary: the
  // output block does not follow the dictionary size.
  EXPECT_EQ(run.largestBlock, 4096u);
}

TEST(ExplodeRobustness, CommittedFuzzSeedsPassTheFuzzChecks) {
  std::size_t seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QM_EXPLODE_SEED_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The parentheses around the first iterator keep the line from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::CheckExplodeInput(bytes.data(), bytes.size())) << entry.path();
    ++seeds;
  }
  // Without this an empty directory would pass, since the loop would check nothing.
  EXPECT_GT(seeds, 0u) << "no seeds in " << QM_EXPLODE_SEED_DIR;
}

TEST(ExplodeRobustness, FuzzChecksHoldOnRandomBytes) {
  std::mt19937 rng(8);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::uint8_t> bytes(rng() % 64);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    // Leaves 0 or 1 in the first byte, the two literal modes, so the input is not turned away on
    // its mode byte.
    if (!bytes.empty()) bytes[0] &= 1;
    EXPECT_TRUE(fuzz::CheckExplodeInput(bytes.data(), bytes.size())) << trial;
  }
}

}  // namespace
}  // namespace qm
