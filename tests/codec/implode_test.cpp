/*
 * Checks the encoder from two sides: the exact header and end bytes it writes, and that
 * ExplodeBuffer turns its streams back into the input. Many tests walk kSettings, the six pairs of
 * literal mode and dictionary size, so that what PackBest and ImplodeBest choose can be held
 * against the smallest of six separate Implode calls. The two choosers part ways on data that does
 * not shrink: PackBest hands the bytes back as stored, while ImplodeBest still returns an imploded
 * stream, even a larger one.
 */
#include "library/codec/implode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "corpus.h"
#include "library/codec/explode.h"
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

TEST(Implode, EmptyInputIsHeaderAndEndCode) {
  // The first byte is the literal mode and the second the dictionary code. The last 16 bits are
  // the end code: a 1 flag bit, seven zero code bits, then eight extra bits, all ones.
  EXPECT_EQ(Implode({}, LiteralMode::kBinary, 4096), (std::vector<std::uint8_t>{0x00, 0x06, 0x01, 0xFF}));
  EXPECT_EQ(Implode({}, LiteralMode::kAscii, 1024), (std::vector<std::uint8_t>{0x01, 0x04, 0x01, 0xFF}));
}

TEST(Implode, HeaderNamesModeAndDictionary) {
  const auto data = testing::Bytes("header header header");
  for (const Setting& s : kSettings) {
    const auto packed = Implode(data, s.mode, s.dictionary);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], static_cast<std::uint8_t>(s.mode));
    // The code is the shift that turns 64 into the size: 64 << 4 = 1024, 64 << 5 = 2048, 64 << 6 =
    // 4096.
    EXPECT_EQ(packed[1], s.dictionary == 1024 ? 4 : s.dictionary == 2048 ? 5 : 6);
  }
}

TEST(Implode, OtherDictionarySizesTakeTheNextValidOne) {
  const auto data = testing::Bytes("abc");
  EXPECT_EQ(Implode(data, LiteralMode::kBinary, 0)[1], 4);
  // Sizes go up, not to the nearest: 1500 is closer to 1024 but gets 2048. Past the largest there
  // is nothing to go up to, so 100000 is held at 4096.
  EXPECT_EQ(Implode(data, LiteralMode::kBinary, 1500)[1], 5);
  EXPECT_EQ(Implode(data, LiteralMode::kBinary, 3000)[1], 6);
  EXPECT_EQ(Implode(data, LiteralMode::kBinary, 100000)[1], 6);
}

class ImplodeRoundTrip : public ::testing::TestWithParam<std::tuple<CorpusKind, std::size_t>> {};

TEST_P(ImplodeRoundTrip, EverySettingDecodesToTheInput) {
  const auto [kind, size] = GetParam();
  const auto data = testing::MakeCorpus(kind, size, static_cast<std::uint32_t>(size));
  for (const Setting& s : kSettings) {
    const auto packed = Implode(data, s.mode, s.dictionary);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk) << static_cast<int>(s.mode) << " " << s.dictionary;
    ASSERT_EQ(out, data) << static_cast<int>(s.mode) << " " << s.dictionary;
  }
}

// Sizes 1 to 3 lie around the shortest match of 2 bytes, 1023 and 1025 around the smallest
// dictionary, and 4095 to 4097 around both the largest dictionary and the decoder's 4096-byte
// output block.
INSTANTIATE_TEST_SUITE_P(Corpora, ImplodeRoundTrip,
                         ::testing::Combine(::testing::Values(CorpusKind::kText, CorpusKind::kBinary,
                                                              CorpusKind::kRandom, CorpusKind::kRuns),
                                            ::testing::Values(1, 2, 3, 17, 1023, 1025, 4095, 4096, 4097, 70000)),
                         [](const auto& info) {
                           return testing::CorpusName(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(Implode, CompressesRedundantData) {
  const auto text = testing::MakeCorpus(CorpusKind::kText, 100000);
  EXPECT_LT(Implode(text, LiteralMode::kAscii, 4096).size(), text.size() / 2);
  const std::vector<std::uint8_t> zeros(100000, 0);
  // A run costs 24 bits per 518 bytes.
  EXPECT_LT(Implode(zeros, LiteralMode::kBinary, 4096).size(), 100000u / 518 * 3 + 16);
}

TEST(PackBest, EmptyAndIncompressibleDataAreStored) {
  const PackedData empty = PackBest({});
  EXPECT_EQ(empty.packing, Packing::kStored);
  EXPECT_TRUE(empty.bytes.empty());
  // Noise has hardly any matches worth coding and a binary literal takes 9 bits, so 5000 bytes
  // would grow to about 5600.
  const auto noise = testing::MakeCorpus(CorpusKind::kRandom, 5000);
  const PackedData stored = PackBest(noise);
  EXPECT_EQ(stored.packing, Packing::kStored);
  EXPECT_EQ(stored.bytes, noise);
}

TEST(PackBest, KeepsTheSmallestOfAllSettings) {
  for (CorpusKind kind : {CorpusKind::kText, CorpusKind::kBinary, CorpusKind::kRuns}) {
    for (std::size_t size : {50u, 1500u, 3000u, 20000u}) {
      const auto data = testing::MakeCorpus(kind, size);
      const PackedData best = PackBest(data);
      ASSERT_EQ(best.packing, Packing::kImploded) << testing::CorpusName(kind) << size;
      std::size_t smallest = SIZE_MAX;
      for (const Setting& s : kSettings) smallest = std::min(smallest, Implode(data, s.mode, s.dictionary).size());
      EXPECT_EQ(best.bytes.size(), smallest) << testing::CorpusName(kind) << size;
      // Equal size is not enough: the mode and dictionary reported with the result must be the
      // ones that reproduce its bytes.
      EXPECT_EQ(best.bytes, Implode(data, best.mode, best.dictionarySize));
      std::vector<std::uint8_t> out;
      ASSERT_EQ(ExplodeBuffer(best.bytes, out), kExplodeOk);
      EXPECT_EQ(out, data);
    }
  }
}

// With no input each setting needs the same 4 bytes, so only the tie rule decides which header
// comes out.
TEST(ImplodeBest, AlwaysImplodedAndTiesGoToBinaryAndTheLargerDictionary) {
  const PackedData empty = ImplodeBest({});
  EXPECT_EQ(empty.packing, Packing::kImploded);
  EXPECT_EQ(empty.bytes, (std::vector<std::uint8_t>{0x00, 0x06, 0x01, 0xFF}));  // all six tie
  EXPECT_EQ(empty.mode, LiteralMode::kBinary);
  EXPECT_EQ(empty.dictionarySize, 4096u);
  const auto noise = testing::MakeCorpus(CorpusKind::kRandom, 3000);
  const PackedData packed = ImplodeBest(noise);
  EXPECT_EQ(packed.packing, Packing::kImploded);
  // A result larger than the input shows that there is no fallback to stored data here.
  EXPECT_GT(packed.bytes.size(), noise.size());
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ExplodeBuffer(packed.bytes, out), kExplodeOk);
  EXPECT_EQ(out, noise);
  std::size_t smallest = SIZE_MAX;
  for (const Setting& s : kSettings) smallest = std::min(smallest, Implode(noise, s.mode, s.dictionary).size());
  EXPECT_EQ(packed.bytes.size(), smallest);
}

TEST(PackBest, TextPrefersCodedLiterals) {
  const PackedData best = PackBest(testing::MakeCorpus(CorpusKind::kText, 20000));
  // ASCII mode gives frequent characters short codes, where binary mode charges a flat 9 bits for
  // each literal.
  EXPECT_EQ(best.mode, LiteralMode::kAscii);
}

}  // namespace
}  // namespace qm
