/*
 * Pins down how scanned script lines, levels of variables and text arrays behave in the variable
 * store. Tests that scan lines pass them to the store with a recording reporter, then read back
 * both the store's lists and the reports. The reporter here returns even from fatal reports, so a
 * rejected line shows as a false result plus a recorded report. Most name lookups ignore letter
 * case, and the cases fix how blanks and trailing text are treated.
 */
#include "values/variable_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "value_test_support.h"

namespace qm {
namespace {

using test::Report;
using test::ReportKind;
using test::ValuesFixture;

TEST(NumberedVariables, CollectedInOrderOfFirstMention) {
  ValuesFixture f;
  EXPECT_TRUE(f.store.ScanLine("PopUp [Number12] and [number3]", 1, f.reporter));
  EXPECT_TRUE(f.store.ScanLine("[Number3] := [NUMBER12] + [String7]", 2, f.reporter));
  EXPECT_TRUE(f.store.ScanLine("[Dir2] [YesOrNo20] [String50] [dir2]", 3, f.reporter));
  EXPECT_EQ(f.store.NumberedList(VariableKind::kNumber), (std::vector<int>{12, 3}));
  EXPECT_EQ(f.store.NumberedList(VariableKind::kString), (std::vector<int>{7, 50}));
  EXPECT_EQ(f.store.NumberedList(VariableKind::kDirectory), (std::vector<int>{2}));
  EXPECT_EQ(f.store.NumberedList(VariableKind::kYesOrNo), (std::vector<int>{20}));
  EXPECT_TRUE(f.reporter.reports.empty());
}

// The line is scanned before level 0 starts, so the names must wait in the lists until StartLevel
// creates the variables. A number then reads as "0", and kinds nobody mentioned stay empty.
TEST(NumberedVariables, LevelZeroHoldsThemFirstWithInitialValues) {
  ValuesFixture f;
  f.store.ScanLine("[Number3] [Number12]", 1, f.reporter);
  f.store.StartLevel(0);
  ASSERT_EQ(f.store.VariableCount(0, VariableKind::kNumber), 2u);
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kNumber, 0).name, "[Number3]");
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kNumber, 1).name, "[Number12]");
  EXPECT_EQ(f.store.GetVariableText("[number12]"), "0");
  EXPECT_EQ(f.store.VariableCount(0, VariableKind::kString), 0u);
}

struct MalformedCase {
  const char* line;
};

class MalformedNumbered : public ::testing::TestWithParam<MalformedCase> {};

// One bad name stops the scan with exactly one compile report, whose text is "*" and not the name
// itself.
TEST_P(MalformedNumbered, IsTheFatalError90WithAStar) {
  ValuesFixture f;
  EXPECT_FALSE(f.store.ScanLine(GetParam().line, 7, f.reporter));
  ASSERT_EQ(f.reporter.reports.size(), 1u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kCompile, 90, "*", 7}));
}

// The cases cover a number over the limit, three digits, letters or nothing where the digits
// belong, and a missing bracket. The last one shows that a valid name earlier in the line does not
// save it.
INSTANTIATE_TEST_SUITE_P(Values, MalformedNumbered,
                         ::testing::Values(MalformedCase{"x [Number21] y"}, MalformedCase{"[String51]"},
                                           MalformedCase{"[Dir123]"}, MalformedCase{"[NumberOfFiles] := 3"},
                                           MalformedCase{"PopUp [Directory]"}, MalformedCase{"[YesOrNo21]"},
                                           MalformedCase{"[Number"}, MalformedCase{"[Dir1"},
                                           MalformedCase{"[dir20] [Dir21]"}));

TEST(NumberedVariables, LimitsAreInclusive) {
  ValuesFixture f;
  EXPECT_TRUE(f.store.ScanLine("[Number20] [Dir20] [String50] [YesOrNo20] [Number9]", 1, f.reporter));
  EXPECT_TRUE(f.reporter.reports.empty());
}

// The numbers 0 to 20 make 21 valid names for a list of 20, so only the last, [Number20], is
// refused. Unlike a malformed name this is counted as a definition error, and the scan still
// returns true.
TEST(NumberedVariables, AFullListIsADefinitionError90) {
  ValuesFixture f;
  std::string line;
  for (int n = 0; n <= 20; ++n) line += "[Number" + std::to_string(n) + "] ";
  EXPECT_TRUE(f.store.ScanLine(line, 4, f.reporter));
  EXPECT_EQ(f.store.NumberedList(VariableKind::kNumber).size(), 20u);
  ASSERT_EQ(f.reporter.reports.size(), 1u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kDefinition, 90, "[Number20]", 4}));
  EXPECT_EQ(f.reporter.DefinitionErrorCount(), 1);
}

// Here level 0 has already started, so the scan itself must add the variable to it.
TEST(NumberedVariables, AScriptReadLaterAddsToLevelZero) {
  ValuesFixture f;
  f.store.StartLevel(0);
  f.store.ScanLine("[String4] := x", 1, f.reporter);
  EXPECT_EQ(f.store.FindVariable("[String4]"), VariableKind::kString);
}

TEST(VariableStore, KindsAndTexts) {
  ValuesFixture f;
  f.store.StartLevel(0);
  f.store.AddVariable(0, VariableKind::kNumber, "[Total]").number = -42;
  f.store.AddVariable(0, VariableKind::kDirectory, "[Where]").text = "C:\\APP";
  f.store.AddVariable(0, VariableKind::kString, "[Greeting]").text = "Hello";
  f.store.AddVariable(0, VariableKind::kYesOrNo, "[Ok]").flag = 1;
  f.store.AddVariable(0, VariableKind::kYesOrNo, "[Nope]");
  f.store.AddTextArray(0, "[List]");

  struct Case {
    const char* name;
    VariableKind kind;
    std::optional<std::string> text;
  };
  // Blanks before the name and text behind its bracket are ignored, but a name without its closing
  // bracket is not found. A text array has a kind but no single text, hence nullopt.
  const Case cases[] = {
      {"[Total]", VariableKind::kNumber, "-42"},
      {"[TOTAL]", VariableKind::kNumber, "-42"},
      {"[where]", VariableKind::kDirectory, "C:\\APP"},
      {"[Greeting]", VariableKind::kString, "Hello"},
      {"[Ok]", VariableKind::kYesOrNo, "Y"},
      {"[Nope]", VariableKind::kYesOrNo, "N"},
      {"[List]", VariableKind::kTextArray, std::nullopt},
      {"[Missing]", VariableKind::kNone, std::nullopt},
      {"[Tot", VariableKind::kNone, std::nullopt},
      {"  [Total]  extra", VariableKind::kNumber, "-42"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.store.FindVariable(c.name), c.kind) << c.name;
    EXPECT_EQ(f.store.GetVariableText(c.name), c.text) << c.name;
  }
  // The letters are applied when the text is read, so a flag set earlier changes from "Y" to "J".
  f.store.SetLetters('J', 'N');
  EXPECT_EQ(f.store.GetVariableText("[Ok]"), "J");
  // The pointer leads into the store: a 7 written through it is what the next read returns. A
  // variable of another kind gives null.
  ASSERT_NE(f.store.NumberForEdit("[Total]"), nullptr);
  *f.store.NumberForEdit("[Total]") = 7;
  EXPECT_EQ(f.store.GetVariableForEdit("[Total]"), "7");
  EXPECT_EQ(f.store.NumberForEdit("[Greeting]"), nullptr);
}

// At call level 1 both levels are searched, the outer one first, so "outer" hides "inner". Going
// back to level 0 hides [Local] without erasing it.
TEST(VariableStore, OuterLevelsComeFirstAndDeeperLevelsOnlyWhileCurrent) {
  ValuesFixture f;
  f.store.StartLevel(0);
  f.store.AddVariable(0, VariableKind::kString, "[Name]").text = "outer";
  f.store.StartLevel(1);
  f.store.AddVariable(1, VariableKind::kString, "[Name]").text = "inner";
  f.store.AddVariable(1, VariableKind::kNumber, "[Local]").number = 5;

  f.store.SetCallLevel(1);
  EXPECT_EQ(f.store.GetVariableText("[Name]"), "outer");
  EXPECT_EQ(f.store.GetVariableText("[Local]"), "5");
  f.store.SetCallLevel(0);
  EXPECT_EQ(f.store.FindVariable("[Local]"), VariableKind::kNone);
  // The table stays after the procedure returns.
  f.store.SetCallLevel(1);
  EXPECT_EQ(f.store.GetVariableText("[Local]"), "5");
}

// Values outside 0 to 9 are moved to the nearest end: 12 becomes 9 and -3 becomes 0.
TEST(VariableStore, CallLevelIsKeptInRange) {
  VariableStore store;
  store.SetCallLevel(12);
  EXPECT_EQ(store.CallLevel(), 9);
  store.SetCallLevel(-3);
  EXPECT_EQ(store.CallLevel(), 0);
}

// This lookup is stricter than FindVariable: a leading blank already makes it fail with -1.
TEST(TextArrays, SlotsAndLength) {
  VariableStore store;
  EXPECT_EQ(store.AddTextArray(0, "[A]"), 0);
  EXPECT_EQ(store.AddTextArray(0, "[B]"), 1);
  EXPECT_EQ(store.FindTextArray("[b]"), 1);
  EXPECT_EQ(store.FindTextArray(" [B]"), -1);
  EXPECT_EQ(store.FindTextArray(""), -1);
  EXPECT_EQ(store.FindTextArray("[C]"), -1);
  TextArray& a = store.ArrayAt(0);
  // The length stops at the first missing element. An empty text still counts, so "x" and "" give
  // 2, and the "z" behind the gap does not.
  a.elements = {std::string("x"), std::string(""), std::nullopt, std::string("z")};
  EXPECT_EQ(a.Length(), 2u);
  // Two slots are taken already, so the loop starts at 2 and fills the rest; one more array is
  // refused.
  for (int i = 2; i < kTextArraySlots; ++i) EXPECT_TRUE(store.AddTextArray(0, "[T" + std::to_string(i) + "]"));
  EXPECT_FALSE(store.AddTextArray(0, "[Eleven]"));
}

// Levels share one row of slots. [Kept] has slot 0 and [Gone] slot 1; starting level 1 again frees
// only slot 1, which [Again] then gets.
TEST(TextArrays, ANewBlockOfALevelReleasesItsArrays) {
  VariableStore store;
  store.AddTextArray(0, "[Kept]");
  store.AddTextArray(1, "[Gone]");
  store.StartLevel(1);
  EXPECT_EQ(store.FindTextArray("[Gone]"), -1);
  EXPECT_EQ(store.FindTextArray("[Kept]"), 0);
  EXPECT_EQ(store.AddTextArray(1, "[Again]"), 1);
}

// Text after a blank is ignored, but text directly behind the bracket counts, so "[Start]x" does
// not clash. An empty name is no clash, although it begins every name.
TEST(VariableStore, NameClashIsABeginningOfAVariableName) {
  VariableStore store;
  store.StartLevel(0);
  store.AddVariable(0, VariableKind::kString, "[Start]");
  store.AddTextArray(0, "[Files]");
  EXPECT_TRUE(store.NameClashes("[Start]"));
  EXPECT_TRUE(store.NameClashes("[St"));
  EXPECT_TRUE(store.NameClashes("[files] more words"));
  EXPECT_FALSE(store.NameClashes("Start"));
  EXPECT_FALSE(store.NameClashes("[Start]x"));
  EXPECT_FALSE(store.NameClashes(""));
}

// The form is four upper-case hex digits, a colon and four more, which is why index 4 is left out
// of the digit check.
TEST(VariableStore, AddressesAreNineCharactersAndDistinct) {
  VariableStore store;
  store.StartLevel(0);
  for (int i = 0; i < 200; ++i) store.AddVariable(0, VariableKind::kString, "[S" + std::to_string(i) + "]");
  std::set<std::string> seen;
  for (std::size_t i = 0; i < 200; ++i) {
    const std::string text = VariableStore::AddressText(store.VariableAt(0, VariableKind::kString, i));
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[4], ':');
    for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) EXPECT_TRUE(std::isxdigit(text[k])) << text;
    EXPECT_EQ(text, AsciiUpperCase(text));
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(VariableStore, CountryUpperCasing) {
  VariableStore store;
  EXPECT_EQ(store.UpperCased("abc\x84"), "ABC\x84");
  std::array<unsigned char, 256> table{};
  // All 256 entries get the plain ASCII mapping first, so that 0x84 is the only difference from
  // the result without a table.
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(AsciiUpper(static_cast<char>(c)));
  table[0x84] = 0x8E;  // a with diaeresis
  store.SetUpperCaseTable(table);
  EXPECT_EQ(store.UpperCased("abc\x84"), "ABC\x8E");
}

}  // namespace
}  // namespace qm
