/*
 * Checks the processing of variable definition blocks, first by the compile pass and then when a
 * running script reaches a block. Scripts are built as statement lists and run against a fresh
 * store, after an optional scan that collects numbered variables. The compile pass sets up level 0
 * and handles a leading block; later blocks depend on the call level and on the level defined
 * last. Results show in the returned status and resume index, in the store and in the reports,
 * where a summary follows the definition errors.
 */
#include "values/define_variables.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "value_test_support.h"

namespace qm {
namespace {

using test::Lines;
using test::Report;
using test::ReportKind;
using test::ValuesFixture;

// Runs the compile-time pass over a leading block made of these lines.
DefineResult Compile(ValuesFixture& f, std::vector<std::string> declarations, std::string opener = "DefineVariables") {
  std::vector<std::string> lines{std::move(opener)};
  for (auto& d : declarations) lines.push_back(std::move(d));
  lines.push_back("EndDefineVariables");
  lines.push_back("PopUp done");
  return CompileDefineVariables(f.context, Lines(lines));
}

// One faulty declaration with the code and the text its report must carry. The text is often only
// a part of the declaration, or "*".
struct DefinitionErrorCase {
  const char* declaration;
  int code;
  const char* text;
};

class DefinitionErrors : public ::testing::TestWithParam<DefinitionErrorCase> {};

TEST_P(DefinitionErrors, ReportedWithTheTextAndLineThenTheRunEnds) {
  ValuesFixture f;
  const DefinitionErrorCase& c = GetParam();
  const DefineResult result = Compile(f, {"Number [Fine] := 1", c.declaration});
  EXPECT_EQ(result.status, DefineStatus::kEnded);
  ASSERT_EQ(f.reporter.reports.size(), 2u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kDefinition, c.code, c.text, 3}));
  EXPECT_EQ(f.reporter.reports[1],
            (Report{ReportKind::kSummary, 0, "\n     1 Variable definition error(s) during compile\n", 0}));
}

// A kind is matched as a prefix: Textual is read as Text, and the rest, "ual", is reported as a
// bad name. For reserved names the report gives the reserved part in its own spelling, so
// [DirOfApp] yields [Dir and [installationdirectory] yields [InstallationDirectory]. Duplicates
// are found regardless of case and across kinds, as [fine] shows against the number [Fine].
INSTANTIATE_TEST_SUITE_P(
    Values, DefinitionErrors,
    ::testing::Values(
        DefinitionErrorCase{"Text [Greeting] \"Hello\"", 83, "[Greeting]"},
        DefinitionErrorCase{"Number [N] := 1x", 84, "1x"}, DefinitionErrorCase{"Number [N] := 1 2", 84, "1 2"},
        DefinitionErrorCase{"Counter [N] := 1", 85, "*"},
                      DefinitionErrorCase{"Textual [X]", 92, "ual"}, DefinitionErrorCase{"Logical [L] := maybe", 88, "[L]"},
        DefinitionErrorCase{"Logical [L] :=", 88, "[L]"}, DefinitionErrorCase{"Number Total", 92, "Total"},
        DefinitionErrorCase{"Number", 92, "*"}, DefinitionErrorCase{"Text [Greeting", 93, "[Greeting"},
        DefinitionErrorCase{"Text [1st]", 98, "[1st]"}, DefinitionErrorCase{"Text []", 98, "[]"},
        DefinitionErrorCase{"Number [Number]", 98, "[Number"}, DefinitionErrorCase{"Directory [DirOfApp]", 98, "[Dir"},
        DefinitionErrorCase{"Text [StringValue]", 98, "[String"},
        DefinitionErrorCase{"Logical [YesOrNoAnswer]", 98, "[YesOrNo"},
        DefinitionErrorCase{"Directory [installationdirectory]", 98, "[InstallationDirectory]"},
        DefinitionErrorCase{"Text [CommandLineCopy]", 98, "[CommandLine"},
        DefinitionErrorCase{"Number [PointCount]", 98, "[Point"},
        DefinitionErrorCase{"Number [QUILLMARExitCode]", 98, "[QUILLMARExitCode]"},
        DefinitionErrorCase{"Directory [WorkingDirectory]", 98, "[WorkingDirectory]"},
        DefinitionErrorCase{"Text [UseDirectory]", 98, "[UseDirectory]"},
        DefinitionErrorCase{"Number [FINE]", 100, "[FINE]"}, DefinitionErrorCase{"TextArray [fine]", 100, "[fine]"}));

// Checking goes on after the first bad character: x and y in 1xy each add an 84, and the closing 0
// is the summary, which is not counted as a definition error.
TEST(DefineVariables, EachBadDigitOfANumberIsReported) {
  ValuesFixture f;
  Compile(f, {"Number [N] := 1xy"});
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{84, 84, 0}));
  EXPECT_EQ(f.reporter.DefinitionErrorCount(), 2);
}

TEST(DefineVariables, ValuesOfEveryKind) {
  ValuesFixture f;
  // Scanned before the compile pass, which is what puts [String2] into level 0 ahead of the
  // block's own strings.
  f.store.ScanLine("[String2] := x", 9, f.reporter);
  f.store.SetLetters('Y', 'N');
  const DefineResult result = Compile(f, {
                                             "Text [Greeting] := \"Hello\"",
                                             "Number [N] := -12",
                                             "Number [Sum] :=   4  ",
                                             "Logical [L] := y",
                                             "Logical [M] := No way",
                                             "Directory [Target] := \"C:\\APP\"",
                                             "",
                                             "TextArray [List]",
                                             "Text [Empty]",
                                         });
  EXPECT_EQ(result.status, DefineStatus::kDone);
  // The index counts from 0: the opener is 0, the nine declarations including the blank one are 1
  // to 9, the end is 10, and the PopUp is 11.
  EXPECT_EQ(result.resume, 11u);
  EXPECT_TRUE(f.reporter.reports.empty());
  EXPECT_EQ(f.store.GetVariableText("[Greeting]"), "Hello");
  EXPECT_EQ(f.store.GetVariableText("[N]"), "-12");
  EXPECT_EQ(f.store.GetVariableText("[Sum]"), "4");
  EXPECT_EQ(f.store.GetVariableText("[L]"), "Y");
  EXPECT_EQ(f.store.GetVariableText("[M]"), "N");
  EXPECT_EQ(f.store.GetVariableText("[Target]"), "C:\\APP");
  EXPECT_EQ(f.store.GetVariableText("[Empty]"), "");
  EXPECT_EQ(f.store.FindVariable("[List]"), VariableKind::kTextArray);
  // Numbered variables come first at level 0, then the block's in order.
  ASSERT_EQ(f.store.VariableCount(0, VariableKind::kString), 3u);
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kString, 0).name, "[String2]");
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kString, 1).name, "[Greeting]");
  EXPECT_EQ(f.store.LastDefinedLevel(), 0);
}

TEST(DefineVariables, ValuesAreExpandedUnlessNoExpansion) {
  ValuesFixture f;
  // Declarations take effect one by one, so [B] can already use the [A] defined on the line
  // before.
  Compile(f, {"Text [A] := abc", "Text [B] := <[A]>"});
  EXPECT_EQ(f.store.GetVariableText("[B]"), "<abc>");

  // A second fixture keeps the [A] of the first run from counting as a duplicate.
  ValuesFixture g;
  Compile(g, {"Text [A] := abc", "Text [B] := <[A]>"}, "DefineVariables NoExpansion");
  EXPECT_EQ(g.store.GetVariableText("[B]"), "<[A]>");
  EXPECT_TRUE(g.store.SyntaxCheck());
}

// Plain has no brackets and [Dir9x] begins with a reserved name, so both would fail with the check
// on. The switch stays off in the store after the block has ended.
TEST(DefineVariables, NoSyntaxCheckAcceptsAnyNameForTheRestOfTheRun) {
  ValuesFixture f;
  const DefineResult result = Compile(f, {"Number Plain := 3", "Text [Dir9x]"}, "DefineVariables   NoSyntaxCheck");
  EXPECT_EQ(result.status, DefineStatus::kDone);
  EXPECT_TRUE(f.reporter.reports.empty());
  EXPECT_FALSE(f.store.SyntaxCheck());
  EXPECT_EQ(f.store.GetVariableText("Plain"), "3");
}

TEST(DefineVariables, DirectoryValuesAreCheckedWhenAsked) {
  ValuesFixture f;
  f.store.SetDirectoryAssignmentChecking(true);
  Compile(f, {"Directory [Good] := \\APPS\\TOOLS", "Directory [Bad] := C:\\TOO LONG NAME"});
  ASSERT_EQ(f.reporter.reports.size(), 2u);
  // Only the second path is refused, for its blanks and length; \APPS\TOOLS passes without a
  // drive.
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kDefinition, 87, "[Bad]", 3}));
  // The value stays stored.
  EXPECT_EQ(f.store.GetVariableText("[Bad]"), "C:\\TOO LONG NAME");
}

TEST(DefineVariables, MissingEndIsError94) {
  ValuesFixture f;
  const DefineResult result =
      CompileDefineVariables(f.context, Lines({"", "DefineVariables", "Number [N]", "PopUp x"}));
  EXPECT_EQ(result.status, DefineStatus::kEnded);
  ASSERT_EQ(f.reporter.reports.size(), 1u);
  // The report names the line of the opener, here 2 because a blank line stands before it, and no
  // summary follows.
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kCompile, 94, "EndDefineVariables", 2}));
}

// The same missing end as above, but with endRuns set it leaves the call as a RunEnd exception
// instead of a kEnded result. The compile pass must let that exception through.
TEST(DefineVariables, EndingReportsUnwindTheRun) {
  ValuesFixture f;
  f.reporter.endRuns = true;
  EXPECT_THROW(CompileDefineVariables(f.context, Lines({"DefineVariables", "Number [N]"})), RunEnd);
}

// The PopUp comes before the block, so the block is not a leading one and [Late] stays unknown.
// Level 0 is still set up with the two scanned numbers, and the script resumes at its first
// statement.
TEST(DefineVariables, ScriptWithoutLeadingBlockGetsOnlyNumberedVariables) {
  ValuesFixture f;
  f.store.ScanLine("[Number3] [Number12]", 1, f.reporter);
  const DefineResult result = CompileDefineVariables(
      f.context, Lines({"", "PopUp hi", "DefineVariables", "Number [Late]", "EndDefineVariables"}));
  EXPECT_EQ(result.status, DefineStatus::kDone);
  EXPECT_EQ(result.resume, 0u);
  EXPECT_EQ(f.store.VariableCount(0, VariableKind::kNumber), 2u);
  EXPECT_EQ(f.store.FindVariable("[Late]"), VariableKind::kNone);
  EXPECT_EQ(f.store.LastDefinedLevel(), 0);
}

// The script has no block at all; the errors left by scanning [YesOrNo0] to [YesOrNo20] are enough
// to end the pass with a summary.
TEST(DefineVariables, ErrorsOfTheScanEndTheCompilePass) {
  ValuesFixture f;
  std::string line;
  for (int n = 0; n <= 20; ++n) line += "[YesOrNo" + std::to_string(n) + "]";
  f.store.ScanLine(line, 1, f.reporter);
  const DefineResult result = CompileDefineVariables(f.context, Lines({"PopUp x"}));
  EXPECT_EQ(result.status, DefineStatus::kEnded);
  EXPECT_EQ(f.reporter.reports.back().kind, ReportKind::kSummary);
}

TEST(DefineVariables, SecondBlockAtLevelZeroIsSkippedWhole) {
  ValuesFixture f;
  const StatementList list = Lines(
      {"DefineVariables", "Number [A]", "EndDefineVariables", "DefineVariables", "Number [B]", "EndDefineVariables"});
  ASSERT_EQ(CompileDefineVariables(f.context, list).status, DefineStatus::kDone);
  // Index 3 is the second opener. The result 6 lies one past the last statement, so callers must
  // accept a resume index equal to the list size.
  const DefineResult result = RunDefineVariables(f.context, list, 3);
  EXPECT_EQ(result.status, DefineStatus::kDone);
  EXPECT_EQ(result.resume, 6u);
  EXPECT_EQ(f.store.FindVariable("[B]"), VariableKind::kNone);
  // The leading block is skipped too when the interpreter reaches it.
  EXPECT_EQ(RunDefineVariables(f.context, list, 0).resume, 3u);
}

TEST(DefineVariables, ProcedureLevelBlock) {
  ValuesFixture f;
  const StatementList list =
      Lines({"DefineVariables", "Number [N] := 1", "EndDefineVariables", "Procedure Sub", "DefineVariables",
             "Number [N] := 2", "Text [Local] := [N]!", "TextArray [Rows]", "EndDefineVariables"});
  ASSERT_EQ(CompileDefineVariables(f.context, list).status, DefineStatus::kDone);
  // The call level must be set before the block is run, as it decides which level owns the new
  // variables.
  f.store.SetCallLevel(1);
  const DefineResult result = RunDefineVariables(f.context, list, 4);
  EXPECT_EQ(result.status, DefineStatus::kEnded);
  ASSERT_EQ(f.reporter.reports.size(), 2u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kDefinition, 100, "[N]", 6}));
  EXPECT_EQ(f.store.GetVariableText("[Local]"), "1!");
  EXPECT_EQ(f.store.LastDefinedLevel(), 1);
  EXPECT_EQ(f.store.ArrayAt(f.store.FindTextArray("[Rows]")).ownerLevel, 1);
}

// Running the block again must replace the tables of the level. If the old ones stayed, [T] and
// [Rows] would be reported as duplicates and "changed" would survive.
TEST(DefineVariables, ALevelRunAgainGetsNewTables) {
  ValuesFixture f;
  const StatementList list =
      Lines({"PopUp x", "DefineVariables", "Text [T] := one", "TextArray [Rows]", "EndDefineVariables"});
  ASSERT_EQ(CompileDefineVariables(f.context, list).status, DefineStatus::kDone);
  f.store.SetCallLevel(1);
  ASSERT_EQ(RunDefineVariables(f.context, list, 1).status, DefineStatus::kDone);
  f.store.Lookup("[T]")->text = "changed";
  // Another level ran a block in between: level 1 is processed again.
  f.store.SetLastDefinedLevel(2);
  ASSERT_EQ(RunDefineVariables(f.context, list, 1).status, DefineStatus::kDone);
  EXPECT_TRUE(f.reporter.reports.empty());
  EXPECT_EQ(f.store.GetVariableText("[T]"), "one");
}

TEST(DefineVariables, MoreThanTenArraysAreRefused) {
  ValuesFixture f;
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) lines.push_back("TextArray [A" + std::to_string(i) + "]");
  Compile(f, lines);
  ASSERT_EQ(f.reporter.reports.size(), 2u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kDefinition, 90, "[A11]", 12}));
}

// The clash counts in both directions: "[Start] here" begins with the variable's name, and "[Sta"
// is the beginning of it. Start lacks the bracket and [Stop] differs after "[St", so both pass.
// Labels give 96 and procedures 97.
TEST(NameChecks, LabelsAndProceduresMustNotBeginVariableNames) {
  ValuesFixture f;
  Compile(f, {"Text [Start]"});
  EXPECT_TRUE(CheckLabelName(f.context, "Start", 4));
  EXPECT_FALSE(CheckLabelName(f.context, "[Start] here", 5));
  EXPECT_FALSE(CheckProcedureName(f.context, "[Sta", 6));
  EXPECT_TRUE(CheckProcedureName(f.context, "[Stop]", 7));
  ASSERT_EQ(f.reporter.reports.size(), 2u);
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kCompile, 96, "[Start]", 5}));
  EXPECT_EQ(f.reporter.reports[1], (Report{ReportKind::kCompile, 97, "[Sta", 6}));

  // With the syntax check off, the label that was just refused is accepted.
  f.store.SetSyntaxCheck(false);
  EXPECT_TRUE(CheckLabelName(f.context, "[Start]", 8));
}

}  // namespace
}  // namespace qm
