/*
 * Exercises the replacement of variable names, text array elements and system words inside a text.
 * ExpandText divides the text at vertical bars, expands the segments and can hand the result to
 * the arithmetic evaluator, while ExpandSegment treats its text as one piece. A value that holds
 * another name is expanded in turn, so both a length limit and a stop for endless replacement
 * matter. Failures show in the returned status, and the errors found here are also reported.
 */
#include "values/text_expansion.h"

#include <gtest/gtest.h>

#include "value_test_support.h"

namespace qm {
namespace {

using test::FakeWord;
using test::Report;
using test::ReportKind;
using test::ValuesFixture;

class Expansion : public ::testing::Test {
 protected:
  void SetUp() override {
    f.context.line = 12;
    f.store.ScanLine("[Number1] [String1] [String2] [String3] [YesOrNo1]", 1, f.reporter);
    f.store.StartLevel(0);
    Set("[String1]", "abc");
    Set("[String2]", "[Number1]");
    f.store.Lookup("[Number1]")->number = 42;
    f.store.Lookup("[YesOrNo1]")->flag = 1;
    TextArray& list = f.store.ArrayAt(*f.store.AddTextArray(0, "[List]"));
    list.elements = {std::string("first"), std::string("[String1]")};
    f.system.bracketed = {{"[InstallationDirectory]", "C:\\APP"}, {"[BootDrive]", "C"}};
    f.system.words = {
        {"DOSERRORCODE", "-1"}, {"OSERRORCODE", "7"}, {"DOSVERSION", "6.22"}, {"FREESPACEONDRIVE", "1000", true}};
  }

  // The name must exist, as the result of Lookup is dereferenced directly.
  void Set(std::string_view name, std::string value) { f.store.Lookup(name)->text = std::move(value); }

  std::string Expand(std::string text, ExpandMode mode = ExpandMode::kPlain) {
    status = ExpandText(f.context, text, mode);
    return text;
  }

  ValuesFixture f;
  ExpandStatus status = ExpandStatus::kOk;
};

TEST_F(Expansion, Table) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // With two elements, [List][3] is the place just after the end and gives nothing, while
  // [List][4] gives one blank; [ [Number1] ] becomes index 42 and gives a blank too. BlankString
  // counts when it is a whole segment, not before other words. FREESPACEONDRIVE takes the drive
  // letter after it along, so the C vanishes from the result.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"BlankString", ""},
      {"blankstring", ""},
      {"BlankString here", "BlankString here"},
      {"[String1]|BlankString", "abc|"},
      {"<[String1]>", "<abc>"},
      {"[string1][STRING1]", "abcabc"},
      {"[String2]", "42"},  // a value holding a variable name expands as well
      {"[YesOrNo1]", "Y"},
      {"[Unknown] [String1]", "[Unknown] abc"},
      {"[ [String1]", "[ abc"},
      {"[String1", "[String1"},
      {"[List][1]/[List][2]/[List][3]/[List][4]", "first/abc// "},
      {"[list][ [Number1] ]", " "},
      {"Dir: [InstallationDirectory]\\X", "Dir: C:\\APP\\X"},
      {"[bootdrive]:", "C:"},
      {"[Other] [BootDrive]", "[Other] C"},
      {"C:\\DOSVERSION", "C:\\6.22"},
      {"xxdosversionyy", "xx6.22yy"},
      {"DOSERRORCODE OSERRORCODE", "-1 7"},
      {"Free: FREESPACEONDRIVE C bytes", "Free: 1000 bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.text), c.expected) << c.text;
    EXPECT_EQ(status, ExpandStatus::kOk) << c.text;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(Expansion, VerticalBarWithAndWithoutOverride) {
  EXPECT_EQ(Expand("[String1]|[String1]"), "abc|abc");
  EXPECT_EQ(Expand("a|b|c"), "a|b|c");
  f.store.SetExpansionOverride(true);
  // With the override, the first, third and fifth segments expand, the second and fourth stay
  // literal, and the bars are dropped.
  EXPECT_EQ(Expand("[String1]|[String1]"), "abc[String1]");
  EXPECT_EQ(Expand("[String1]|[String1]|[String1]|[String1]|x"), "abc[String1]abc[String1]x");
  // The leading bar makes the first segment empty, so one DOSVERSION falls in the literal second
  // segment and the other in the third.
  EXPECT_EQ(Expand("|DOSVERSION|DOSVERSION"), "DOSVERSION6.22");
}

TEST_F(Expansion, SelfReferenceGrowsToTheLimit) {
  // Each replacement adds one x and brings the name back, so the text would grow without end.
  Set("[String3]", "x[String3]");
  EXPECT_EQ(Expand("[String3]"), "[String3]");  // the text is left as it was
  EXPECT_EQ(status, ExpandStatus::kFailed);
  ASSERT_FALSE(f.reporter.reports.empty());
  EXPECT_EQ(f.reporter.reports.back(), (Report{ReportKind::kError, 199, "", 12}));
}

TEST_F(Expansion, LimitIs499Characters) {
  Set("[String3]", std::string(490, 'y'));
  // 9 characters plus 490 make exactly 499; the tenth digit below makes 500 and fails.
  const std::string fits = Expand("123456789[String3]");
  EXPECT_EQ(status, ExpandStatus::kOk);
  EXPECT_EQ(fits.size(), 499u);
  EXPECT_TRUE(f.reporter.reports.empty());

  const std::string original = "1234567890[String3]";
  EXPECT_EQ(Expand(original), original);  // the text is left as it was
  EXPECT_EQ(status, ExpandStatus::kFailed);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{199}));
}

TEST_F(Expansion, SegmentsTogetherKeepToTheLimit) {
  Set("[String3]", std::string(300, 'y'));
  // Either segment alone has 300 characters and fits, but joined with the bar they would have 601.
  Expand("[String3]|[String3]");
  EXPECT_EQ(status, ExpandStatus::kFailed);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{199}));
}

TEST_F(Expansion, CircularValuesAreStopped) {
  // Both names have 9 characters, so the text never grows and the length limit alone would not end
  // the exchange.
  Set("[String2]", "[String3]");
  Set("[String3]", "[String2]");
  Expand("[String2]");
  EXPECT_EQ(status, ExpandStatus::kFailed);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{199}));
}

TEST_F(Expansion, SystemWordsThatExpandToThemselvesAreStopped) {
  f.system.words = {{"LOOP", "LOOP"}};
  Expand("LOOP");
  EXPECT_EQ(status, ExpandStatus::kFailed);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{199}));
}

TEST_F(Expansion, BadArrayIndexIsError90) {
  // Missing index, blank before the index, zero, not a number, and no closing bracket; indexes
  // start at 1.
  for (const char* text : {"[List]", "[List] [1]", "[List][0]", "[List][x]", "[List][1"}) {
    f.reporter.reports.clear();
    Expand(text);
    EXPECT_EQ(status, ExpandStatus::kFailed) << text;
    EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{90})) << text;
  }
}

TEST_F(Expansion, ArithmeticModeComputesNumbersAndOperatorsOnly) {
  std::vector<std::string> seen;
  f.context.evaluateArithmetic = [&](std::string& text) {
    seen.push_back(text);
    text = "14";
    return true;
  };
  f.store.Lookup("[Number1]")->number = 3;
  EXPECT_EQ(Expand("2 * ([Number1] + 4)", ExpandMode::kArithmetic), "14");
  EXPECT_EQ(Expand("2 * ([Number1] + 4)"), "2 * (3 + 4)");
  EXPECT_EQ(Expand("12", ExpandMode::kArithmetic), "12");
  EXPECT_EQ(Expand("a + 1", ExpandMode::kArithmetic), "a + 1");
  // The evaluator got a single text, with the variable already replaced. Plain mode, a bare number
  // and a text with a letter did not reach it.
  EXPECT_EQ(seen, (std::vector<std::string>{"2 * (3 + 4)"}));

  f.context.evaluateArithmetic = [](std::string&) { return false; };
  Expand("1 / 0", ExpandMode::kArithmetic);
  EXPECT_EQ(status, ExpandStatus::kFailed);
}

TEST_F(Expansion, SegmentAloneDoesNotSplitAtBars) {
  std::string text = "[String1]|[String1]";
  // The override has no effect on ExpandSegment: both names are replaced and the bar stays.
  f.store.SetExpansionOverride(true);
  EXPECT_EQ(ExpandSegment(f.context, text), ExpandStatus::kOk);
  EXPECT_EQ(text, "abc|abc");
}

TEST_F(Expansion, ErrorsOfSystemValuesStopTheExpansion) {
  class Failing : public SystemValues {
   public:
    SystemValueMatch BracketedName(std::string_view, std::size_t) override { return {}; }
    // Fails for any text, which ExpandText has to pass on rather than treat as no match.
    SystemValueMatch FindSystemWord(std::string_view) override {
      SystemValueMatch match;
      match.status = SystemValueStatus::kFailed;
      return match;
    }
  } failing;
  f.context.systemValues = &failing;
  std::string text = "ENVIRONMENTSTRINGFOR";
  EXPECT_EQ(ExpandText(f.context, text), ExpandStatus::kFailed);
}

TEST_F(Expansion, TextArrayElementWithTheRestOfTheText) {
  EXPECT_EQ(GetTextArrayElement(f.context, "[list][1] and more"), "first and more");
  EXPECT_EQ(GetTextArrayElement(f.context, "[List][[Number1]]!"), " !");
  EXPECT_EQ(GetTextArrayElement(f.context, "[String1][1]"), "[String1][1]");
  EXPECT_EQ(GetTextArrayElement(f.context, "plain"), "plain");
  EXPECT_TRUE(f.reporter.reports.empty());
  // An empty optional marks the error, as distinct from a text that is no array and comes back
  // unchanged.
  EXPECT_EQ(GetTextArrayElement(f.context, "[List][0]"), std::nullopt);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{90}));
}

TEST(ExpansionWithoutSystemValues, UserVariablesOnly) {
  VariableStore store;
  test::RecordingReporter reporter;
  // No system values are connected, so system words and bracketed system names stay as text.
  ValueContext context(store, reporter);
  store.StartLevel(0);
  store.AddVariable(0, VariableKind::kString, "[Who]").text = "you";
  std::string text = "[Who] DOSVERSION [BootDrive]";
  EXPECT_EQ(ExpandText(context, text), ExpandStatus::kOk);
  EXPECT_EQ(text, "you DOSVERSION [BootDrive]");
}

TEST(TextArrayElement, ReadsUpToTheLengthThenEmptyThenBlank) {
  TextArray array;
  // The unset third entry ends the array at length 2. Index 3 therefore reads as empty and index 4
  // as a blank, although the entry there holds d.
  array.elements = {std::string("a"), std::string("b"), std::nullopt, std::string("d")};
  EXPECT_EQ(TextArrayElementText(array, 1), "a");
  EXPECT_EQ(TextArrayElementText(array, 2), "b");
  EXPECT_EQ(TextArrayElementText(array, 3), "");
  EXPECT_EQ(TextArrayElementText(array, 4), " ");
  EXPECT_EQ(TextArrayElementText(array, 400), " ");
}

}  // namespace
}  // namespace qm
