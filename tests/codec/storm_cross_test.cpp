// Our codec against StormLib's independent implementation of the same format.
#include <gtest/gtest.h>

#include "corpus.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"
#include "storm_reference.h"
#include "test_support.h"

namespace qm {
namespace {

using testing::CorpusKind;

struct Setting {
  LiteralMode mode;
  unsigned dictionary;
};
constexpr Setting kSettings[] = {{LiteralMode::kBinary, 1024}, {LiteralMode::kBinary, 2048},
                                 {LiteralMode::kBinary, 4096}, {LiteralMode::kAscii, 1024},
                                 {LiteralMode::kAscii, 2048},  {LiteralMode::kAscii, 4096}};

std::string Describe(const Setting& s) {
  return std::string(s.mode == LiteralMode::kAscii ? "ascii/" : "binary/") + std::to_string(s.dictionary);
}

class StormCross : public ::testing::TestWithParam<std::tuple<CorpusKind, std::size_t>> {
 protected:
  std::vector<std::uint8_t> Data() const {
    const auto [kind, size] = GetParam();
    return testing::MakeCorpus(kind, size, 3);
  }
};

TEST_P(StormCross, OurStreamsDecodeWithStormLib) {
  const auto data = Data();
  for (const Setting& s : kSettings) {
    const auto packed = Implode(data, s.mode, s.dictionary);
    const testing::StormResult theirs = testing::StormExplode(packed);
    if (data.empty()) {
      // pklib refuses any stream of 4 bytes or less, even the valid empty one.
      EXPECT_EQ(packed.size(), 4u);
      EXPECT_EQ(theirs.code, 3u);
      continue;
    }
    ASSERT_EQ(theirs.code, 0u) << Describe(s);
    ASSERT_EQ(theirs.bytes, data) << Describe(s);
    // SCompExplode takes the stream as it stands whatever its header says.
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(testing::StormBufferExplode(packed, data.size(), out)) << Describe(s);
    ASSERT_EQ(out, data) << Describe(s);
  }
}

TEST_P(StormCross, PklibStreamsDecodeWithOurs) {
  const auto data = Data();
  for (const Setting& s : kSettings) {
    const testing::StormResult theirs =
        testing::StormImplode(data, static_cast<unsigned>(s.mode), s.dictionary);
    ASSERT_EQ(theirs.code, 0u) << Describe(s);
    ASSERT_GE(theirs.bytes.size(), 2u);
    EXPECT_EQ(theirs.bytes[0], static_cast<std::uint8_t>(s.mode));
    const auto run = testing::RunExplode(theirs.bytes);
    ASSERT_EQ(run.result, kExplodeOk) << Describe(s);
    ASSERT_EQ(run.out, data) << Describe(s);
  }
}

TEST_P(StormCross, SCompImplodeBlocksDecodeWithOurs) {
  const auto data = Data();
  std::vector<std::uint8_t> packed;
  ASSERT_TRUE(testing::StormBufferImplode(data, data.size(), packed));
  if (packed.size() >= data.size()) {
    EXPECT_EQ(packed, data);  // its raw copy when packing does not pay
    return;
  }
  // It chooses the dictionary from the input size and codes literals as bytes.
  const std::uint8_t expectedCode = data.size() < 1536 ? 4 : data.size() < 3072 ? 5 : 6;
  EXPECT_EQ(packed[0], 0);
  EXPECT_EQ(packed[1], expectedCode);
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  ASSERT_EQ(out, data);
}

TEST(StormCompare, TruncatedStreamsAreAbortedByBoth) {
  const auto data = testing::MakeCorpus(CorpusKind::kText, 20000, 6);
  const auto packed = Implode(data, LiteralMode::kAscii, 2048);
  for (std::size_t cut : {5u, 100u, 2000u, static_cast<unsigned>(packed.size() - 1)}) {
    const std::vector<std::uint8_t> part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto ours = testing::RunExplode(part);
    const auto theirs = testing::StormExplode(part);
    EXPECT_EQ(ours.result, kExplodeAborted) << cut;
    EXPECT_EQ(theirs.code, 4u) << cut;
    // Both hand out what they decoded before the input ran out; pklib stops
    // a little earlier, as it wants a byte of lookahead.
    ASSERT_LE(ours.out.size(), data.size());
    EXPECT_TRUE(std::equal(ours.out.begin(), ours.out.end(), data.begin())) << cut;
    EXPECT_GE(ours.out.size(), theirs.bytes.size()) << cut;
    EXPECT_TRUE(std::equal(theirs.bytes.begin(), theirs.bytes.end(), ours.out.begin())) << cut;
  }
}

TEST(StormCompare, EmptyFileStreamOfSCompImplodeDecodesWithOursOnly) {
  std::vector<std::uint8_t> packed;
  ASSERT_TRUE(testing::StormBufferImplode({}, 16, packed));
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x00, 0x04, 0x01, 0xFF}));
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(testing::StormExplode(packed).code, 3u);  // pklib refuses streams of 4 bytes or less
}

INSTANTIATE_TEST_SUITE_P(Corpora, StormCross,
                         ::testing::Combine(::testing::Values(CorpusKind::kText, CorpusKind::kBinary,
                                                              CorpusKind::kRandom, CorpusKind::kRuns),
                                            ::testing::Values(0, 1, 4095, 4096, 4097, 1 << 20)),
                         [](const auto& info) {
                           return testing::CorpusName(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The optimal parse against pklib's: on text with the 4096-byte dictionary
// the streams are at least 3% smaller. (On other data and smaller
// dictionaries the gain is smaller: the format leaves less room.)
TEST(StormCompare, AtLeastThreePercentSmallerOnTextWithTheLargestDictionary) {
  const auto data = testing::MakeCorpus(CorpusKind::kText, 200000, 5);
  for (LiteralMode mode : {LiteralMode::kBinary, LiteralMode::kAscii}) {
    const std::size_t ours = Implode(data, mode, 4096).size();
    const std::size_t theirs = testing::StormImplode(data, static_cast<unsigned>(mode), 4096).bytes.size();
    EXPECT_LE(static_cast<double>(ours), 0.97 * static_cast<double>(theirs)) << ours << " vs " << theirs;
  }
}

TEST(StormCompare, NeverLargerThanPklibOnAnyKind) {
  for (CorpusKind kind : {CorpusKind::kText, CorpusKind::kBinary, CorpusKind::kRandom, CorpusKind::kRuns}) {
    for (std::size_t size : {100u, 5000u, 50000u}) {
      const auto data = testing::MakeCorpus(kind, size, 9);
      for (const Setting& s : kSettings) {
        const std::size_t ours = Implode(data, s.mode, s.dictionary).size();
        const std::size_t theirs =
            testing::StormImplode(data, static_cast<unsigned>(s.mode), s.dictionary).bytes.size();
        EXPECT_LE(ours, theirs) << testing::CorpusName(kind) << size << " " << Describe(s);
      }
    }
  }
}

}  // namespace
}  // namespace qm
