/*
 * Checks the DOS environment block: an ordered list of NAME=value strings held to a fixed size in
 * bytes. The tests cover the default contents, lookup and replacement by name, names that are
 * refused, and the size accounting. A change that is refused must leave the strings and the block
 * size as they were.
 */
#include "machine/machine_environment.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(DosEnvironment, DefaultsNameTheSystemOnDriveC) {
  DosEnvironment environment = DefaultDosEnvironment();
  EXPECT_EQ(environment.Get("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(environment.Get("PATH"), "C:\\DOS");
  EXPECT_EQ(environment.Get("TEMP"), "C:\\TEMP");
  EXPECT_EQ(environment.Get("TMP"), "C:\\TEMP");
  EXPECT_EQ(environment.Get("PROMPT"), "$P$G");
  // Strings() keeps the order in which names were first set, so COMSPEC has to be the first
  // default.
  EXPECT_EQ(environment.Strings().front(), "COMSPEC=C:\\COMMAND.COM");
  EXPECT_EQ(environment.BlockSize(), 1024u);
}

// Lookup respects case, so windir and WINDIR are different names.
TEST(DosEnvironment, NamesCompareExactly) {
  DosEnvironment environment;
  ASSERT_EQ(environment.Set("windir", "C:\\WINDOWS"), EnvironmentChange::kDone);
  EXPECT_EQ(environment.Get("windir"), "C:\\WINDOWS");
  EXPECT_EQ(environment.Get("WINDIR"), std::nullopt);
  // A name that is the start of another does not match it.
  ASSERT_EQ(environment.Set("PATHEXT", "X"), EnvironmentChange::kDone);
  EXPECT_EQ(environment.Get("PATH"), std::nullopt);
  EXPECT_EQ(environment.Get("PATHEX"), std::nullopt);
}

// A replaced string keeps its place in the list. Setting an empty value removes the name and still
// reports kDone, whereas Remove says whether there was anything to remove.
TEST(DosEnvironment, SetReplacesInPlaceAndEmptyRemoves) {
  DosEnvironment environment;
  environment.Set("A", "1");
  environment.Set("B", "2");
  environment.Set("C", "3");
  environment.Set("B", "two");
  EXPECT_EQ(environment.Strings(), (std::vector<std::string>{"A=1", "B=two", "C=3"}));
  EXPECT_EQ(environment.Set("A", ""), EnvironmentChange::kDone);
  EXPECT_EQ(environment.Strings(), (std::vector<std::string>{"B=two", "C=3"}));
  EXPECT_TRUE(environment.Remove("C"));
  EXPECT_FALSE(environment.Remove("C"));
  EXPECT_EQ(environment.Strings(), (std::vector<std::string>{"B=two"}));
}

// A name may not be empty, contain '=' or a zero, or begin or end with a blank. A zero in the
// value also gives kBadName. The explicit lengths keep the text after the zero in the test
// strings.
TEST(DosEnvironment, BadNamesAreRefused) {
  DosEnvironment environment;
  for (std::string_view name : {std::string_view(""), std::string_view("A=B"), std::string_view(" PATH"),
                                std::string_view("PATH "), std::string_view("A\0B", 3)}) {
    EXPECT_EQ(environment.Set(name, "x"), EnvironmentChange::kBadName) << name;
  }
  EXPECT_EQ(environment.Set("NAME", std::string_view("a\0b", 3)), EnvironmentChange::kBadName);
  EXPECT_TRUE(environment.Strings().empty());
}

// Two bytes stay reserved even in an empty block, hence 158 free of 160.
TEST(DosEnvironment, FreeBytesAreTheBlockLessStringsAndClosingZeros) {
  DosEnvironment environment(160);
  EXPECT_EQ(environment.FreeBytes(), 158u);
  environment.Set("PATH", "C:\\DOS");  // "PATH=C:\DOS" and its zero: 12 bytes
  EXPECT_EQ(environment.UsedBytes(), 12u);
  EXPECT_EQ(environment.FreeBytes(), 160u - 12u - 2u);
}

TEST(DosEnvironment, AStringThatDoesNotFitIsRefusedAndNothingChanges) {
  DosEnvironment environment(160);
  ASSERT_EQ(environment.Set("A", std::string(150, 'x')), EnvironmentChange::kDone);  // 153 bytes with "A=" and zero
  // 153 used and 2 reserved leave 5 bytes, but "B=yyyy" and its zero need 7.
  EXPECT_EQ(environment.Set("B", "yyyy"), EnvironmentChange::kOutOfSpace);
  EXPECT_EQ(environment.Get("B"), std::nullopt);
  // Replacing a string counts the space the old one frees.
  EXPECT_EQ(environment.Set("A", std::string(155, 'z')), EnvironmentChange::kDone);
  // 155 characters take 158 bytes and fill the block exactly; one more would need 159, so the
  // earlier value stays.
  EXPECT_EQ(environment.Set("A", std::string(156, 'z')), EnvironmentChange::kOutOfSpace);
  EXPECT_EQ(environment.Get("A"), std::string(155, 'z'));
  EXPECT_EQ(environment.FreeBytes(), 0u);
}

// Sizes are raised to at least 160, rounded up to a multiple of 16 (1000 becomes 1008) and capped
// at 32768.
TEST(DosEnvironment, BlockSizeStaysWithinDosLimitsInParagraphs) {
  EXPECT_EQ(DosEnvironment(10).BlockSize(), 160u);
  EXPECT_EQ(DosEnvironment(1000).BlockSize(), 1008u);
  EXPECT_EQ(DosEnvironment(100000).BlockSize(), 32768u);
  DosEnvironment environment;
  environment.Set("A", std::string(300, 'x'));
  // "A=", 300 characters and the zero take 303 bytes, so a block of 256 is refused and the old
  // size kept.
  EXPECT_FALSE(environment.SetBlockSize(256));
  EXPECT_EQ(environment.BlockSize(), 1024u);
  EXPECT_TRUE(environment.SetBlockSize(400));
  EXPECT_EQ(environment.BlockSize(), 400u);
}

}  // namespace
}  // namespace qm
