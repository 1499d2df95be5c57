/*
 * Checks Crc32 and UpdateCrc32 against well-known values and against a slow bitwise version. Crc32
 * returns the finished checksum, while UpdateCrc32 takes and returns the raw register, so its
 * callers here start with all ones and invert the result themselves.
 */
#include "library/codec/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_support.h"

namespace qm {
namespace {

// Bit-at-a-time CRC-32, the definition the table-driven code must match.
std::uint32_t ReferenceCrc(const std::vector<std::uint8_t>& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : data) {
    crc ^= b;
    // The bits go through lowest first, hence the right shift and the reflected polynomial.
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32, CheckValueOfTheNineDigits) {
  EXPECT_EQ(Crc32(testing::Bytes("123456789")), 0xCBF43926u);
  const auto digits = testing::Bytes("123456789");
  EXPECT_EQ(~UpdateCrc32(digits.data(), digits.size(), 0xFFFFFFFFu), 0xCBF43926u);
}

TEST(Crc32, KnownValues) {
  struct Case {
    std::string text;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(Crc32(testing::Bytes(c.text)), c.crc) << c.text;
}

TEST(Crc32, EmptyUpdateLeavesTheRegister) {
  // With a length of 0 the null pointer must not be read.
  EXPECT_EQ(UpdateCrc32(nullptr, 0, 0x12345678u), 0x12345678u);
}

TEST(Crc32, MatchesBitwiseDefinitionAtEveryLengthAndAlignment) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> buffer(300);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(rng());
  for (std::size_t start = 0; start < 9; ++start) {
    // The step is 1 up to length 8 and then grows by an eighth of the length: 8, 10, 12, 14, 16,
    // 19. Short inputs are covered densely without making the test slow.
    for (std::size_t length = 0; length + start <= buffer.size(); length += 1 + length / 8) {
      const std::vector<std::uint8_t> piece(buffer.begin() + start, buffer.begin() + start + length);
      ASSERT_EQ(Crc32(piece), ReferenceCrc(piece)) << "start " << start << " length " << length;
    }
  }
}

TEST(Crc32, PiecewiseUpdatesEqualOneUpdate) {
  std::mt19937 rng(11);
  std::vector<std::uint8_t> data(10000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  std::uint32_t reg = 0xFFFFFFFFu;
  std::size_t pos = 0;
  while (pos < data.size()) {
    // Pieces of 1 to 700 bytes, capped by what is left, so that the last one ends exactly at the
    // end of the data.
    const std::size_t step = std::min<std::size_t>(1 + rng() % 700, data.size() - pos);
    reg = UpdateCrc32(data.data() + pos, step, reg);
    pos += step;
  }
  EXPECT_EQ(~reg, Crc32(data));
  EXPECT_EQ(~reg, ReferenceCrc(data));
}

}  // namespace
}  // namespace qm
