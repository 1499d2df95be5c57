/*
 * Checks the decoder on streams assembled by hand and on streams made by Implode from corpus data.
 * StreamBuilder writes single instructions with the codec's own code tables, which allows streams
 * with distances that are out of range. RunExplode decodes a packed buffer and reports the result
 * code, the output and counts of the reads and blocks, while ExplodeBuffer appends to a vector.
 * Where a stream breaks off or turns bad, the tests also expect the output decoded up to that
 * point.
 */
#include "library/codec/explode.h"

#include <gtest/gtest.h>

#include "corpus.h"
#include "library/codec/code_tables.h"
#include "library/codec/implode.h"
#include "test_support.h"

namespace qm {
namespace {

using testing::Bytes;
using testing::RunExplode;

// Writes hand-made streams bit by bit with the format's codes.
class StreamBuilder {
 public:
  // The two header bytes are whole bytes; the first call of Bits then opens a new one.
  StreamBuilder(std::uint8_t mode, std::uint8_t dictionaryCode) : bytes_{mode, dictionaryCode} {}
  StreamBuilder& Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) bytes_.push_back(0);
      // Values go in lowest bit first and fill each byte from its lowest bit. End() straight after
      // the header thus gives 01 FF: the flag bit 1, seven zero bits and eight ones.
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << used_);
      used_ = (used_ + 1) % 8;
    }
    return *this;
  }
  // A 0 flag and the plain byte. This fits binary literal mode, header byte 0, since ASCII mode
  // gives literals codes of varying length.
  StreamBuilder& Literal(std::uint8_t b) { return Bits(0, 1).Bits(b, 8); }
  StreamBuilder& Length(unsigned length) {
    const unsigned cls = codec::LengthClass(length);
    const codec::PrefixCode c = codec::Tables().length[cls];
    // The flag 1 marks a match, the prefix code names the length class, and the extra bits hold
    // the offset from the base of that class.
    return Bits(1, 1).Bits(c.code, c.bits).Bits(length - codec::kLengthBase[cls], codec::kLengthExtra[cls]);
  }
  // The distance is stored less one: the upper part as a prefix code, the lowest lowBits bits as
  // they are. Match(5, 3, 6) stores 2, so code 0 followed by six bits holding 2. The callers pass
  // 2 for a match of length 2 and the dictionary code for longer ones.
  StreamBuilder& Match(unsigned length, unsigned distance, int lowBits) {
    Length(length);
    const codec::PrefixCode c = codec::Tables().distance[(distance - 1) >> lowBits];
    return Bits(c.code, c.bits).Bits(distance - 1, lowBits);
  }
  // The end mark is a length code with no distance after it.
  StreamBuilder& End() { return Length(codec::kEndLength); }
  std::vector<std::uint8_t> Take() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  // Bits taken in the last byte; 0 means that the next bit needs a new byte.
  int used_ = 0;
};

TEST(Explode, KnownVectorDecodes) {
  // The literals A and I, then a match of length 11 at distance 2 that reads bytes it has itself
  // just written, then the end code: 13 bytes in all.
  const std::vector<std::uint8_t> packed = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  EXPECT_EQ(out, Bytes("AIAIAIAIAIAIA"));
}

TEST(Explode, BufferFormAppends) {
  const std::vector<std::uint8_t> packed = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
  std::vector<std::uint8_t> out = Bytes(">>");
  ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  EXPECT_EQ(out, Bytes(">>AIAIAIAIAIAIA"));
}

TEST(Explode, FourByteStreamOfAnEmptyFileIsAccepted) {
  for (std::uint8_t mode : {0, 1}) {
    for (std::uint8_t dict : {4, 5, 6}) {
      const std::vector<std::uint8_t> packed = {mode, dict, 0x01, 0xFF};
      const auto run = RunExplode(packed);
      EXPECT_EQ(run.result, kExplodeOk) << int(mode) << " " << int(dict);
      EXPECT_TRUE(run.out.empty());
      // An empty result must not reach the writer as a block of zero bytes.
      EXPECT_EQ(run.emptyBlocks, 0u);
    }
  }
}

TEST(Explode, HeaderResults) {
  struct Case {
    std::vector<std::uint8_t> packed;
    int result;
  };
  const Case cases[] = {
      {{}, kExplodeAborted},                       // no header at all
      {{0x00}, kExplodeAborted},                   // header cut short
      {{0x00, 0x03, 0x01, 0xFF}, kExplodeBadDictionary},
      {{0x00, 0x07, 0x01, 0xFF}, kExplodeBadDictionary},
      {{0x01, 0x00, 0x01, 0xFF}, kExplodeBadDictionary},
      {{0x02, 0x04, 0x01, 0xFF}, kExplodeBadLiteralMode},
      {{0xFF, 0x06, 0x01, 0xFF}, kExplodeBadLiteralMode},
      {{0x05, 0x09, 0x01, 0xFF}, kExplodeBadDictionary},  // the dictionary is checked first
      {{0x00, 0x06}, kExplodeAborted},             // no end code
      {{0x00, 0x06, 0x01}, kExplodeAborted},       // end code cut short
  };
  for (const Case& c : cases) {
    const auto run = RunExplode(c.packed);
    EXPECT_EQ(run.result, c.result) << ::testing::PrintToString(c.packed);
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Explode, DistanceBeforeTheStartOfOutputIsBadData) {
  struct Case {
    std::vector<std::uint8_t> packed;
    int result;
    std::string out;
  };
  // The limit is the number of bytes already written. After "a" a distance of 2 starts one byte
  // too early; after "ab" it is just allowed, and a length of 5 gives "ab" plus "ababa". The last
  // case writes 1 + 2 + 518 = 521 bytes, its distance of 3 again reaching the very first byte.
  const Case cases[] = {
      {StreamBuilder(0, 4).Match(3, 1, 4).End().Take(), kExplodeBadData, ""},
      {StreamBuilder(0, 4).Literal('a').Match(2, 2, 2).End().Take(), kExplodeBadData, "a"},
      {StreamBuilder(0, 6).Literal('a').Literal('b').Match(5, 3, 6).End().Take(), kExplodeBadData, "ab"},
      {StreamBuilder(0, 6).Literal('a').Literal('b').Match(5, 2, 6).End().Take(), kExplodeOk, "abababa"},
      {StreamBuilder(0, 5).Literal('z').Match(2, 1, 2).Match(518, 3, 5).End().Take(), kExplodeOk,
       std::string(521, 'z')},
  };
  for (const Case& c : cases) {
    const auto run = RunExplode(c.packed);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.out, Bytes(c.out));
  }
}

TEST(Explode, DictionarySizeOfEachStreamIsHonoured) {
  // The same instructions written with the low distance bits each dictionary size uses.
  for (int code = 4; code <= 6; ++code) {
    // The first match doubles "abcd" to 8 bytes; the second goes back 7 from there, to index 1,
    // and copies "bcd".
    const auto packed = StreamBuilder(0, static_cast<std::uint8_t>(code))
                            .Literal('a').Literal('b').Literal('c').Literal('d')
                            .Match(4, 4, code).Match(3, 7, code).End().Take();
    std::vector<std::uint8_t> out;
    ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk) << code;
    EXPECT_EQ(out, Bytes("abcdabcdbcd")) << code;
    // Read with another dictionary size, the distance bits are taken differently.
    for (int other = 4; other <= 6; ++other) {
      if (other == code) continue;
      auto relabelled = packed;
      relabelled[1] = static_cast<std::uint8_t>(other);
      std::vector<std::uint8_t> wrong;
      const int result = ExplodeBuffer(relabelled, wrong);
      // A wrong dictionary code may end in an error or in other bytes; both pass, as long as the
      // right text does not come out.
      EXPECT_FALSE(result == kExplodeOk && wrong == Bytes("abcdabcdbcd")) << code << " read as " << other;
    }
  }
}

TEST(Explode, FarDistancesOfEachDictionary) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kRandom, 4096);
  for (unsigned dict : {1024u, 2048u, 4096u}) {
    // A block of noise repeated exactly one dictionary later.
    std::vector<std::uint8_t> input(data.begin(), data.begin() + dict);
    // The repeat begins dict bytes after its original, so matching it needs the largest distance
    // that the dictionary allows.
    input.insert(input.end(), data.begin(), data.begin() + 600);
    const auto packed = Implode(input, LiteralMode::kBinary, dict);
    EXPECT_LT(packed.size(), dict * 9 / 8 + 40) << dict;  // noise costs 9 bits a byte, the repeat almost nothing
    std::vector<std::uint8_t> out;
    ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
    EXPECT_EQ(out, input);
  }
}

TEST(Explode, WritesBlocksOfAtMost4096Bytes) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kRuns, 200000);
  const auto packed = Implode(data, LiteralMode::kBinary, 4096);
  const auto run = RunExplode(packed);
  ASSERT_EQ(run.result, kExplodeOk);
  EXPECT_EQ(run.out, data);
  // Equality, not just an upper bound: 200000 bytes must fill at least one whole block.
  EXPECT_EQ(run.largestBlock, 4096u);
  EXPECT_EQ(run.emptyBlocks, 0u);
}

TEST(Explode, AnyReadPieceSizeGivesTheSameOutput) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kText, 30000);
  const auto packed = Implode(data, LiteralMode::kAscii, 2048);
  // Very small pieces split codes and their extra bits between two reads, so the decoder must keep
  // its bit state across them.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 8u, 9u, 100u, 4095u, 0u}) {
    const auto run = RunExplode(packed, piece);
    ASSERT_EQ(run.result, kExplodeOk) << piece;
    EXPECT_EQ(run.out, data) << piece;
  }
}

TEST(Explode, ReadsInputInLargeChunks) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kText, 300000);
  const auto packed = Implode(data, LiteralMode::kBinary, 4096);
  const auto run = RunExplode(packed);
  ASSERT_EQ(run.result, kExplodeOk);
  // Bounds the number of reader calls: a packed size of 100000 bytes allows 6 + 2 = 8.
  EXPECT_LE(run.reads, packed.size() / 16384 + 2);
}

TEST(Explode, StopsAskingAfterTheReaderSaysNoMore) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kText, 10000);
  auto packed = Implode(data, LiteralMode::kBinary, 4096);
  // Half the stream has no end code, so the decoder has to run into the end of its input.
  packed.resize(packed.size() / 2);
  std::size_t offset = 0;
  int callsAfterEnd = 0;
  bool ended = false;
  const ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) -> std::size_t {
    // Counted before ended can be set below, so the call that first returns 0 is not counted
    // itself.
    if (ended) ++callsAfterEnd;
    const std::size_t count = std::min(maxCount, packed.size() - offset);
    std::memcpy(buffer, packed.data() + offset, count);
    offset += count;
    if (count == 0) ended = true;
    return count;
  };
  std::vector<std::uint8_t> out;
  const ExplodeWriter write = [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); };
  EXPECT_EQ(Explode(read, write), kExplodeAborted);
  EXPECT_EQ(callsAfterEnd, 0);
  // Must come before the comparison, which takes no end for data and would otherwise read past it
  // if the output were too long.
  ASSERT_LT(out.size(), data.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

TEST(Explode, TruncatedStreamIsAbortedAndKeepsTheDecodedPrefix) {
  const auto data = testing::MakeCorpus(testing::CorpusKind::kText, 2000);
  for (LiteralMode mode : {LiteralMode::kBinary, LiteralMode::kAscii}) {
    const auto packed = Implode(data, mode, 1024);
    // The cuts run from no bytes at all to a stream short of its last byte, which holds the tail
    // of the end code. Each must give kExplodeAborted, not kExplodeBadData.
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
      const std::vector<std::uint8_t> part(packed.begin(), packed.begin() + cut);
      const auto run = RunExplode(part);
      ASSERT_EQ(run.result, kExplodeAborted) << cut;
      ASSERT_LE(run.out.size(), data.size());
      ASSERT_TRUE(std::equal(run.out.begin(), run.out.end(), data.begin())) << cut;
    }
  }
}

}  // namespace
}  // namespace qm
