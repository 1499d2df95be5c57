/*
 * Checks how DOS characters are put in upper case. A CountryUpperCase starts out with its built-in
 * table; SetUp then looks at the country code, the DOS version and the table of the test machine
 * and decides which table serves characters from 0x80 up. The tests build a machine with chosen
 * facts, call SetUp and compare single mapped characters.
 */
#include "machine/country_case.h"

#include <gtest/gtest.h>

#include "machine/test_machine.h"

namespace qm {
namespace {

struct UpperCase {
  unsigned char in;
  unsigned char out;
};

class BuiltInTable : public ::testing::TestWithParam<UpperCase> {};

TEST_P(BuiltInTable, MapsTheCharacter) {
  CountryUpperCase upper;
  // Plain char may be signed, so both sides are compared as unsigned char; otherwise 0x9A could
  // come back as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(upper.Upper(static_cast<char>(GetParam().in))), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Characters, BuiltInTable,
                         ::testing::Values(UpperCase{'a', 'A'}, UpperCase{'z', 'Z'}, UpperCase{'A', 'A'},
                                           UpperCase{'1', '1'}, UpperCase{0x80, 0x80}, UpperCase{0x81, 0x9A},
                                           UpperCase{0x82, 'E'}, UpperCase{0x84, 0x8E}, UpperCase{0x87, 0x80},
                                           UpperCase{0x91, 0x92}, UpperCase{0x94, 0x99}, UpperCase{0xA0, 'A'},
                                           UpperCase{0xA4, 0xA5}, UpperCase{0xA5, 0xA5}, UpperCase{0xA6, 0xA6},
                                           UpperCase{0xE1, 0xE1}, UpperCase{0xFF, 0xFF}));

TEST(CountryUpperCase, UsCountryUsesTheBuiltInTable) {
  TestMachineOptions options;
  options.config.facts.country.code = 1;
  std::array<std::uint8_t, 128> table{};
  // A table full of '#' would show at once if country 1 made use of it.
  table.fill('#');
  options.config.facts.country.upperCaseTable = table;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  CountryUpperCase upper;
  upper.SetUp(test.Get());
  EXPECT_TRUE(upper.UsesBuiltInTable());
  EXPECT_EQ(static_cast<unsigned char>(upper.Upper('\x81')), 0x9A);
}

TEST(CountryUpperCase, OtherCountryUsesTheDosTable) {
  TestMachineOptions options;
  options.config.facts.country.code = 49;
  std::array<std::uint8_t, 128> table{};
  // The table starts at character 0x80 and is filled backwards, so a result from it cannot be
  // mistaken for the built-in one: 0x81 is entry 1 and becomes 0x80 + 126 = 0xFE. The letter q
  // lies below the table and still becomes Q.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(0x80 + (127 - i));
  options.config.facts.country.upperCaseTable = table;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  CountryUpperCase upper;
  upper.SetUp(test.Get());
  EXPECT_FALSE(upper.UsesBuiltInTable());
  EXPECT_EQ(static_cast<unsigned char>(upper.Upper('\x81')), 0xFE);
  EXPECT_EQ(upper.Upper('q'), 'Q');
  std::string text = "ab\x81";
  upper.UpperInPlace(text);
  EXPECT_EQ(text, "AB\xFE");
}

TEST(CountryUpperCase, DosBefore33OrNoTableUsesTheBuiltInOne) {
  TestMachineOptions options;
  options.config.facts.country.code = 49;
  options.config.facts.dos.major = 3;
  // DOS 3.20 is below 3.30, so the table is passed over although one is present and the country is
  // not 1.
  options.config.facts.dos.minor = 20;
  options.config.facts.country.upperCaseTable = std::array<std::uint8_t, 128>{};
  TestMachine old(std::move(options));
  ASSERT_TRUE(old.Ok()) << old.Error();
  CountryUpperCase upper;
  upper.SetUp(old.Get());
  EXPECT_TRUE(upper.UsesBuiltInTable());

  TestMachineOptions noTable;
  noTable.config.facts.country.code = 49;
  noTable.config.facts.country.upperCaseTable.reset();
  TestMachine without(std::move(noTable));
  ASSERT_TRUE(without.Ok()) << without.Error();
  upper.SetUp(without.Get());
  EXPECT_TRUE(upper.UsesBuiltInTable());
}

}  // namespace
}  // namespace qm
