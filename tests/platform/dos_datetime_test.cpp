/*
 * Checks the packing of calendar fields into the two 16-bit DOS words and the conversion of those
 * words to and from host time. Packing and the way to the host refuse impossible values with an
 * empty optional, while the way back clamps into the DOS range.
 */
#include "machine/dos_datetime.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(DosDateTime, PacksFieldsIntoWords) {
  auto v = PackDosDateTime(1994, 6, 15, 13, 45, 30);
  ASSERT_TRUE(v.has_value());
  // The year counts from 1980. Seconds are stored in steps of two, so 30 seconds becomes 15 in the
  // time word.
  EXPECT_EQ(v->date, ((1994 - 1980) << 9) | (6 << 5) | 15);
  EXPECT_EQ(v->time, (13 << 11) | (45 << 5) | 15);
}

struct Moment {
  int year, month, day, hour, minute, second;
};

class DateTimeRoundTrip : public ::testing::TestWithParam<Moment> {};

TEST_P(DateTimeRoundTrip, WordsSurviveTheHost) {
  const Moment& m = GetParam();
  auto words = PackDosDateTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
  ASSERT_TRUE(words.has_value());
  auto host = HostTimeFromDosDateTime(*words);
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(DosDateTimeFromHost(*host), *words);
}

// The seconds are all even, since odd ones have no place in the word. The first and last rows are
// the ends of the range: seven year bits reach 1980 + 127 = 2107.
INSTANTIATE_TEST_SUITE_P(Table, DateTimeRoundTrip,
                         ::testing::Values(Moment{1980, 1, 1, 0, 0, 0}, Moment{1994, 6, 15, 13, 45, 30},
                                           Moment{2000, 2, 29, 23, 59, 58}, Moment{2024, 12, 31, 12, 0, 2},
                                           Moment{2107, 12, 31, 23, 59, 58}));

TEST(DosDateTime, OddSecondsRoundDown) {
  auto host = HostTimeFromDosDateTime(*PackDosDateTime(1999, 3, 4, 5, 6, 8));
  ASSERT_TRUE(host.has_value());
  // Nine seconds halve to 4, the same step as eight.
  EXPECT_EQ(DosDateTimeFromHost(*host + 1), *PackDosDateTime(1999, 3, 4, 5, 6, 8));
}

TEST(DosDateTime, HostTimesOutsideTheDosRangeAreClamped) {
  EXPECT_EQ(DosDateTimeFromHost(0), (DosDateTime{0x0021, 0}));  // 1970 -> 1980-01-01
  std::time_t far = static_cast<std::time_t>(4102444800LL) * 2;   // around 2230
  EXPECT_EQ(DosDateTimeFromHost(far), *PackDosDateTime(2107, 12, 31, 23, 59, 58));
}

TEST(DosDateTime, ImpossibleWordsAreRefused) {
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{static_cast<std::uint16_t>((14 << 9) | (0 << 5) | 1), 0}));
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{static_cast<std::uint16_t>((14 << 9) | (13 << 5) | 1), 0}));
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{static_cast<std::uint16_t>((14 << 9) | (2 << 5) | 30), 0}));
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{0x0021, static_cast<std::uint16_t>(24 << 11)}));
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{0x0021, static_cast<std::uint16_t>(60 << 5)}));
  // Five bits can hold up to 31 steps, so the words can express 60 or 62 seconds and the range has
  // to be checked.
  EXPECT_FALSE(HostTimeFromDosDateTime(DosDateTime{0x0021, 30}));  // 60 seconds
  EXPECT_FALSE(PackDosDateTime(1979, 12, 31, 0, 0, 0));
}

}  // namespace
}  // namespace qm
