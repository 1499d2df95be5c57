/*
 * Checks what the error reporter prints, which keys it waits for and whether the run goes on.
 * Start builds a test machine with a key script and a reporter on top of it; a test then adjusts
 * the shared state_ and calls a report through EndCode. A report that ends the run throws RunEnd,
 * and EndCode turns that into an exit code. Inside a nested run the reporter calls the
 * endCurrentRun hook and returns instead.
 */
#include "messages/error_reporter.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "messages/error_index_file.h"
#include "spine_test_support.h"

namespace qm {
namespace {

using testing::EnglishCatalog;
using testing::ErrorIndex;
using testing::MachineWithKeys;

class ReporterTest : public ::testing::Test {
 protected:
  // Has to come first in a test, since machine_ and reporter_ are empty until then. The reporter
  // works on the fixture's own state_ and catalog_, so changes made to them after Start still take
  // effect.
  void Start(std::string keys, bool withIndex) {
    machine_.emplace(MachineWithKeys(std::move(keys)));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    if (withIndex) {
      ASSERT_TRUE(machine_->WriteHostFile('C', "PRODUCT/listerrs.idx", ErrorIndex()));
    }
    state_.installerDirectory = "C:\\PRODUCT\\";
    reporter_.emplace(machine_->Get(), catalog_, state_);
  }

  // Runs a report that must end the run; returns its exit code.
  template <typename F>
  std::optional<int> EndCode(F&& report) {
    // An exit code means that the report threw RunEnd, nullopt that it returned and the run would
    // go on. Other exceptions pass through and fail the test.
    try {
      report();
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  std::string Explanation(int code) {
    std::string index = ErrorIndex();
    std::optional<std::string> text = ReadErrorExplanation(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()), code);
    // A missing record becomes a visible marker, so it cannot be confused with a record that is
    // present but blank.
    return text.value_or("<none>");
  }

  std::string Console() { return machine_->ConsoleText(); }

  MessageCatalog catalog_ = EnglishCatalog();
  ReporterState state_;
  std::optional<TestMachine> machine_;
  // Declared after the machine, catalog and state it was built on, so it is destroyed before them.
  std::optional<ErrorReporter> reporter_;
};

TEST_F(ReporterTest, ErrorWithExplanationPrintsSixLinesWaitsForAKeyAndEndsWithTheExitCode) {
  Start("Enter", true);
  EXPECT_EQ(EndCode([&] { reporter_->ReportError(116, 12); }), 31);
  // Codes are shown with 2000 added, so 116 appears as 2116. The key prompt keeps the space that
  // followed its placement mark, but the mark itself is not printed.
  EXPECT_EQ(Console(), "\nOn script line 12 we had a problem:\n \nError Code 2116\n" + Explanation(116) +
                           "\n \n Press a key to continue.\n");
}

TEST_F(ReporterTest, ErrorWithoutTheIndexFileLeavesTheExplanationOut) {
  Start("Enter", false);
  // Set after Start, and still the code the run ends with in place of the usual 31.
  state_.exitCode = 3;
  EXPECT_EQ(EndCode([&] { reporter_->ReportError(116, 12); }), 3);
  EXPECT_EQ(Console(), "\nOn script line 12 we had a problem:\n \nError Code 2116\n \n Press a key to continue.\n");
}

TEST_F(ReporterTest, TheReportWaitsForItsKey) {
  Start("", false);  // no key: the key script is used up while the report waits
  // 255 belongs to a run that has used up its keys. Had the report not waited, the code would have
  // been 31.
  EXPECT_EQ(EndCode([&] { reporter_->ReportError(13, 1); }), 255);
}

TEST_F(ReporterTest, ComposedLinesKeepThePlacementMarkForTheWindow) {
  Start("", true);
  // Composing neither prints nor waits, so the empty key script is enough here.
  std::vector<std::string> lines = reporter_->ComposeErrorLines(116, 12);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "On script line 12 we had a problem:");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2], "Error Code 2116");
  EXPECT_EQ(lines[3], Explanation(116));
  // The mark stays in the composed line because a window uses it for placing; console output drops
  // it.
  EXPECT_EQ(lines[5], ".c Press a key to continue.");
}

TEST_F(ReporterTest, IndexPathCollapsesDoubledBackslashes) {
  Start("", false);
  state_.installerDirectory = "C:\\PRODUCT\\";
  EXPECT_EQ(reporter_->ErrorIndexPath(), "C:\\PRODUCT\\listerrs.idx");
  // The string holds two backslashes in each place, and the resulting path has one.
  state_.installerDirectory = "C:\\\\A\\\\";
  EXPECT_EQ(reporter_->ErrorIndexPath(), "C:\\A\\listerrs.idx");
}

TEST_F(ReporterTest, BlankRecordGivesAnEmptyLineAndARecordBeyondTheFileAnEmptyOne) {
  Start("", false);
  // Records are found by their number, so numbers 0 and 1 have to be present before record 2. The
  // file is written after Start and is still found, since it is read when an explanation is asked
  // for.
  std::string index = FormatErrorRecord(0, "") + FormatErrorRecord(1, "") + FormatErrorRecord(2, "   ");
  ASSERT_TRUE(machine_->WriteHostFile('C', "PRODUCT/listerrs.idx", index));
  EXPECT_EQ(reporter_->Explanation(2), std::optional<std::string>(""));
  // A number past the three records gives an empty text, not nullopt. The file exists, so the
  // explanation line stays in the report and the count remains six.
  EXPECT_EQ(reporter_->Explanation(500), std::optional<std::string>(""));
  EXPECT_EQ(reporter_->ComposeErrorLines(2, 1).size(), 6u);
}

TEST_F(ReporterTest, NestedRunIsAbandonedAndTheCodeKept) {
  Start("Enter", false);
  int abandoned = 0;
  ReporterHooks hooks;
  hooks.endCurrentRun = [&] { ++abandoned; };
  reporter_->SetHooks(hooks);
  // A depth above zero means a nested run. The report then ends that run through the hook and
  // returns, which is why nullopt is expected.
  state_.hotKeyDepth = 1;
  EXPECT_EQ(EndCode([&] { reporter_->ReportError(158, 4); }), std::nullopt);
  EXPECT_EQ(abandoned, 1);
  // The stored code is the plain 158, without the 2000 added for display.
  EXPECT_EQ(state_.scriptErrorCode, 158);
}

struct QueryCase {
  const char* keys;
  std::optional<int> endCode;  // nullopt: the query returned
};

class QueryContinueTest : public ReporterTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryContinueTest, AnswersEndOrContinue) {
  Start(GetParam().keys, false);
  // A value other than the default 31 shows that a declined question ends with the code from the
  // state.
  state_.exitCode = 7;
  EXPECT_EQ(EndCode([&] { reporter_->QueryContinue("Unable to open X.LOG", 5); }), GetParam().endCode);
  const std::string expected =
      "\nWe've encountered an error as follows:\nOn script line 5 we had a problem:\nUnable to open X.LOG\n"
      "Continue installing?\n";
  // Only the start is compared, because what follows the question may depend on the answer.
  EXPECT_EQ(Console().substr(0, expected.size()), expected);
}

// Keys that are no answer are passed over: "x q Y" goes on at the Y. An n ends with the state's
// code 7, while CtrlX ends with 255 whatever that code is.
INSTANTIATE_TEST_SUITE_P(Keys, QueryContinueTest,
                         ::testing::Values(QueryCase{"y", std::nullopt}, QueryCase{"Y", std::nullopt},
                                           QueryCase{"x q Y", std::nullopt}, QueryCase{"n", 7}, QueryCase{"N", 7},
                                           QueryCase{"CtrlX", 255}, QueryCase{"Esc CtrlX", 255}));

TEST_F(ReporterTest, DeclinedQueryInANestedRunSetsCode9999) {
  Start("n", false);
  int abandoned = 0;
  ReporterHooks hooks;
  hooks.endCurrentRun = [&] { ++abandoned; };
  reporter_->SetHooks(hooks);
  state_.hotKeyDepth = 2;
  EXPECT_EQ(EndCode([&] { reporter_->QueryContinue("text", 1); }), std::nullopt);
  // There is no error number behind a declined question, so a nested run gets 9999. The hook is
  // called once even at depth 2.
  EXPECT_EQ(state_.scriptErrorCode, 9999);
  EXPECT_EQ(abandoned, 1);
}

TEST_F(ReporterTest, DeclinedQueryShowsTheClosingNotices) {
  // The n answers the question and the three Enters go to the three notices that follow. With
  // fewer keys the run would end with 255 instead of 31.
  Start("n Enter Enter Enter", false);
  state_.completionStatus = CompletionStatus::kUnfinished;
  state_.bootFilesModified = true;
  ReporterHooks hooks;
  hooks.filesSelectedNotInstalled = [] { return true; };
  reporter_->SetHooks(hooks);
  EXPECT_EQ(EndCode([&] { reporter_->QueryContinue("t", 1); }), 31);
  std::string console = Console();
  std::size_t a = console.find("The installation process is not complete.");
  std::size_t b = console.find("Some files were selected but not installed.");
  std::size_t c = console.find("Please remember to reboot your computer.");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

TEST_F(ReporterTest, QuietAbortAndAbortWithoutConfirmationShowNothing) {
  // With no keys in the script a notice that waited would show as 255. The unfinished status would
  // normally bring one up; first the quiet argument and then the missing exit confirmation hold it
  // back.
  Start("", false);
  state_.completionStatus = CompletionStatus::kUnfinished;
  EXPECT_EQ(EndCode([&] { reporter_->AbortInstallation(true); }), 31);
  state_.exitConfirmation = false;
  EXPECT_EQ(EndCode([&] { reporter_->AbortInstallation(false); }), 31);
  EXPECT_EQ(Console(), "");
}

TEST_F(ReporterTest, CompileErrorEndsWith31WhateverTheExitCode) {
  Start("", false);
  state_.exitCode = 9;
  EXPECT_EQ(EndCode([&] { reporter_->ReportCompileError(96, "Start", 4); }), 31);
  EXPECT_EQ(Console(), "\nError line 4: (Start): 2096");
}

TEST_F(ReporterTest, DefinitionErrorIsPrintedAndCounted) {
  Start("", false);
  reporter_->ReportDefinitionError(85, "Name", 3);
  reporter_->ReportDefinitionError(87, "Other", 9);
  EXPECT_EQ(Console(), "\n(Name): 2085 on line 3\n(Other): 2087 on line 9");
  // Both calls return, and the count in the state is what remains of them.
  EXPECT_EQ(state_.definitionErrorCount, 2);
}

TEST_F(ReporterTest, TypeErrorEndsTheRunEvenWhenTheAnswerIsYes) {
  Start("y", false);
  state_.exitCode = 12;
  // The question is asked and answered with yes, but the run ends all the same, with the code from
  // the state.
  EXPECT_EQ(EndCode([&] { reporter_->ReportTypeError(99, "Number3 is wrong", 8); }), 12);
  // The name in parentheses is the first word of the message, here "Number3" out of "Number3 is
  // wrong".
  EXPECT_NE(Console().find("\nError (Number3): 2099\n"), std::string::npos);
}

TEST_F(ReporterTest, StatementCompileErrorIsPrintedAndTheRunGoesOn) {
  Start("", false);
  // Called outside EndCode, so a RunEnd thrown here would fail the test.
  reporter_->ReportStatementCompileError(25, 7);
  reporter_->ReportStatementCompileError(217, 0);
  EXPECT_EQ(Console(), "\nError Code 2025 on line 7\nError Code 2217 on line 0");
}

TEST_F(ReporterTest, ForceErrorWithoutSupportInformationIsError172) {
  Start("Enter", false);
  EXPECT_EQ(EndCode([&] { reporter_->ForceError(6); }), 31);
  EXPECT_NE(Console().find("Error Code 2172"), std::string::npos);
}

TEST_F(ReporterTest, ForceErrorShowsTheExpandedSupportLinesCutTo75AndContinues) {
  Start("Enter", false);
  state_.supportInformationDefined = true;
  state_.supportInformation = {"Call [Phone]", std::string(80, 'x')};
  ReporterHooks hooks;
  hooks.expandText = [](std::string_view text) {
    std::string out(text);
    std::size_t at = out.find("[Phone]");
    // 7 is the length of "[Phone]". The support lines go through this hook before they are
    // printed.
    if (at != std::string::npos) out.replace(at, 7, "555-1234");
    return out;
  };
  reporter_->SetHooks(hooks);
  EXPECT_EQ(EndCode([&] { reporter_->ForceError(6); }), std::nullopt);
  // The second line is cut from 80 to 75 characters. The Enter ends the wait, and the script may
  // then go on, unlike in the case without support information.
  EXPECT_EQ(Console(), "\nCall 555-1234\n" + std::string(75, 'x') + "\n");
}

TEST_F(ReporterTest, NotBuiltStatementIsReportedAsCode134WithItsName) {
  Start("Enter", false);
  EXPECT_EQ(EndCode([&] { reporter_->ReportNotBuilt("The statement Beep", 3); }), 31);
  EXPECT_NE(Console().find("Error Code 2134\nThe statement Beep is not available in this version yet.\n"),
            std::string::npos);
}

TEST_F(ReporterTest, YesLetterOfTheCatalogAnswersTheQuestion) {
  Start("y J", false);
  // Filler for 222 messages, so that the module has entries at the positions looked up. Message 2
  // holds the letter for yes and message 4 the one for no.
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"x"});
  messages[2] = {"J"};
  messages[4] = {"N"};
  std::string module = testing::ModuleOf(messages);
  ModuleLoadResult loaded = ReadLanguageModule(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(module.data()), module.size()));
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded);
  // Loading into the fixture's catalog replaces the English letters for the reporter that already
  // exists.
  catalog_.Load(loaded.module.index, loaded.module.textArea);
  EXPECT_EQ(EndCode([&] { reporter_->QueryContinue("t", 1); }), std::nullopt);
}

TEST(PlacementMark, ALeadingDotLosesTwoCharacters) {
  // The character after the dot is removed whatever it is. A lone dot has nothing after it and
  // gives an empty string.
  EXPECT_EQ(WithoutPlacementMark(".c Centre"), " Centre");
  EXPECT_EQ(WithoutPlacementMark(".CTitle"), "Title");
  EXPECT_EQ(WithoutPlacementMark("plain"), "plain");
  EXPECT_EQ(WithoutPlacementMark("."), "");
}

}  // namespace
}  // namespace qm
