// The fast level: streams both decoders accept, no larger than pklib's
// implode at the same setting, and the same on any number of workers.
#include <gtest/gtest.h>

#include <vector>

#include "corpus.h"
#include "library/codec/encoder.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"
#include "library/codec/work_pool.h"
#include "storm_reference.h"

namespace qm {
namespace {

using testing::CorpusKind;

// One input of the parameterised test; the seed is fixed there, so a failing case can be repeated.
struct FastCase {
  CorpusKind kind;
  std::size_t size;
};

class FastLevel : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastLevel, BothDecodersRestoreItAndItIsNoLargerThanPklib) {
  const auto data = testing::MakeCorpus(GetParam().kind, GetParam().size, 7);
  // Two literal modes and three dictionary sizes make six streams for one input, and each must
  // satisfy both decoders and the size limit.
  for (LiteralMode mode : {LiteralMode::kBinary, LiteralMode::kAscii}) {
    for (unsigned dictionary : {1024u, 2048u, 4096u}) {
      const auto packed = Implode(data, mode, dictionary, PackLevel::kFast);
      std::vector<std::uint8_t> out;
      ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
      ASSERT_EQ(out, data) << dictionary;
      if (!data.empty()) {  // pklib reports an empty stream as bad data
        const testing::StormResult storm = testing::StormExplode(packed);
        ASSERT_EQ(storm.code, 0u);
        ASSERT_EQ(storm.bytes, data);
      }
      // The enum's number is passed on as it is, so the values of LiteralMode have to agree with
      // the numbering that StormImplode takes.
      const auto reference = testing::StormImplode(data, static_cast<unsigned>(mode), dictionary).bytes;
      EXPECT_LE(packed.size(), reference.size())
          << testing::CorpusName(GetParam().kind) << " mode " << int(mode) << " dictionary " << dictionary;
    }
  }
}

// The inputs of 0 to 3 bytes cover streams with little or no room for a match, where the size
// limit must still hold.
INSTANTIATE_TEST_SUITE_P(Corpora, FastLevel,
                         ::testing::Values(FastCase{CorpusKind::kText, 300000}, FastCase{CorpusKind::kBinary, 300000},
                                           FastCase{CorpusKind::kRandom, 70000}, FastCase{CorpusKind::kRuns, 200000},
                                           FastCase{CorpusKind::kText, 1}, FastCase{CorpusKind::kText, 2},
                                           FastCase{CorpusKind::kBinary, 3}, FastCase{CorpusKind::kText, 0}));

TEST(FastLevel, PackBestTakesTheSmallerLiteralModeAndStoresNoise) {
  const auto text = testing::MakeCorpus(CorpusKind::kText, 100000, 2);
  const PackedData best = PackBest(text, PackLevel::kFast);
  ASSERT_EQ(best.packing, Packing::kImploded);
  EXPECT_EQ(best.dictionarySize, 4096u);
  // Packs both modes separately to show that the choice was the smaller one, not merely an allowed
  // one.
  EXPECT_EQ(best.bytes.size(), std::min(Implode(text, LiteralMode::kBinary, 4096, PackLevel::kFast).size(),
                                        Implode(text, LiteralMode::kAscii, 4096, PackLevel::kFast).size()));
  // The fast level may cost up to a tenth: if the exact stream has 50000 bytes, the fast one must
  // stay below 55000.
  EXPECT_LT(best.bytes.size(), Implode(text, LiteralMode::kBinary, 4096, PackLevel::kExact).size() * 11 / 10);
  // Noise takes about 9 bits a byte as binary literals, so 5000 bytes would grow to some 5600;
  // storing them is smaller.
  EXPECT_EQ(PackBest(testing::MakeCorpus(CorpusKind::kRandom, 5000, 2), PackLevel::kFast).packing, Packing::kStored);
}

// Every level gives the same streams with or without a pool, whatever its
// size, and pieces handed over as they grow join to the same streams.
TEST(WorkPoolEncode, SameStreamsOnAnyPoolAndWhenHandedOver) {
  const auto data = testing::MakeCorpus(CorpusKind::kText, 200000, 5);  // 8 segments
  const codec::EncoderSetting settings[] = {{LiteralMode::kBinary, 4096}, {LiteralMode::kAscii, 1024}};
  for (PackLevel level : {PackLevel::kExact, PackLevel::kFast}) {
    codec::EncoderEffort effort;
    effort.level = level;
    effort.threads = 1;
    // The yardstick for the runs below: one thread and no pool. It holds one stream per setting,
    // in the order of settings.
    const auto alone = codec::EncodeAll(data, settings, effort);
    for (unsigned workers : {1u, 3u, 16u}) {
      codec::WorkPool pool(workers);
      codec::EncodeHooks hooks;
      // The hooks hold a plain pointer, so the pool must outlive the EncodeAll calls.
      hooks.pool = &pool;
      EXPECT_EQ(codec::EncodeAll(data, settings, effort, hooks), alone) << workers;
      std::vector<std::vector<std::uint8_t>> joined(std::size(settings));
      std::size_t consumedUpTo = 0;
      // Pieces are appended in the order they arrive, so the comparison with alone fails if one is
      // lost, doubled or out of order. There is no lock here, so the calls must not overlap.
      hooks.output = [&](std::size_t i, std::span<const std::uint8_t> bytes) {
        joined[i].insert(joined[i].end(), bytes.begin(), bytes.end());
      };
      // The reported position may stay or grow but must not go back, since a caller could have
      // released the input before it.
      hooks.consumed = [&](std::size_t before) {
        EXPECT_GE(before, consumedUpTo);
        consumedUpTo = before;
      };
      const auto left = codec::EncodeAll(data, settings, effort, hooks);
      // Once an output hook takes the bytes, the returned streams must be empty, or the data would
      // be delivered twice.
      for (const auto& stream : left) EXPECT_TRUE(stream.empty());
      EXPECT_EQ(joined, alone) << workers;
      EXPECT_GT(consumedUpTo, 0u);
    }
  }
}

// Twelve jobs share four workers, and each job calls ParallelFor on the pool it runs on. If a
// waiting job merely blocked its worker, all four could be taken with nobody left for the
// segments, and the test would hang.
TEST(WorkPool, MemberJobsRunTheirSegmentsOnTheSamePoolAndErrorsReachTheCaller) {
  codec::WorkPool pool(4);
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<std::size_t> sums(12, 0);
  std::size_t done = 0;
  for (std::size_t m = 0; m < sums.size(); ++m) {
    // m is copied because the loop goes on changing it; the rest is captured by reference and
    // stays alive until the wait below has ended.
    pool.Submit([&, m] {
      std::vector<std::size_t> parts(50, 0);
      // Each index writes its own element, so the parts need no lock.
      pool.ParallelFor(parts.size(), [&](std::size_t k) { parts[k] = k * m; });
      std::size_t sum = 0;
      for (std::size_t p : parts) sum += p;
      std::lock_guard lock(mutex);
      sums[m] = sum;
      ++done;
      // Notifying under the lock keeps the main thread from seeing the final count while a job
      // still uses the condition variable.
      finished.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    // The predicate also covers jobs that finished before the wait began.
    finished.wait(lock, [&] { return done == sums.size(); });
  }
  // The numbers 0 to 49 add up to 1225, so job 3 must give 3675.
  for (std::size_t m = 0; m < sums.size(); ++m) EXPECT_EQ(sums[m], 1225 * m);
  // The exception is thrown inside a segment but has to come out of the ParallelFor call itself.
  EXPECT_THROW(pool.ParallelFor(8, [](std::size_t k) { if (k == 5) throw std::runtime_error("segment 5"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace qm
