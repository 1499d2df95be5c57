// The error reporter's windowed path: the error popup, QueryContinue's
// question, the message boxes of AbortInstallation and the support lines.
#include "prompts_test_support.h"

#include "tui/reporter_windows.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

// Runs an ErrorReporter against a test machine whose key presses are scripted, then compares the
// screens it left in the log. StartReporter queues the keys, fills the run state and connects the
// reporter to its windows and to the prompts' abort hook, so it comes before any report. A report
// that ends the run throws RunEnd, which ExitCodeOf turns into a number; one that lets the script
// go on is called directly. The log holds one dump for each key taken, showing the screen as it
// stood before that key, so the number of dumps also tells how many times the reporter waited.
class ReporterWindowsTest : public PromptTest {
 protected:
  // With withIndex false the error text file is left out, and the report has to manage without the
  // line that explains the code.
  void StartReporter(const std::string& keys, bool withIndex = true) {
    Start(keys);
    if (withIndex) {
      ASSERT_TRUE(machine_->WriteHostFile('C', "PRODUCT/LISTERRS.IDX", ReadDataFile("listerrs.idx")));
    }
    // The directory has to name the place where LISTERRS.IDX was written above, PRODUCT on drive
    // C, or the reporter would not find its texts.
    run_.installerDirectory = "C:\\PRODUCT\\";
    run_.uiReady = true;
    reporter_ = std::make_unique<ErrorReporter>(M(), catalog_, run_);
    reporter_->SetWindows(MakeReporterWindows(*prompts_));
    PromptHooks hooks;
    // The hook looks up reporter_ when it is called, so quitting from a prompt ends the run
    // through the same reporter the test holds.
    hooks.abortInstallation = [this] { reporter_->AbortInstallation(false); };
    prompts_->SetHooks(std::move(hooks));
    // Called while a prompt waits for a key, the runner samples the colour of the cell at row 12,
    // column 40. A centred popup covers that cell, so this catches the popup's colour before the
    // window is taken down.
    keyReader_->SetBoundKeyRunner([this](std::uint16_t) {
      attributeWhileWaiting_ = AttributeAt(Video(), 12, 40);
      return false;
    });
  }
  // Returns -1 when the report comes back without throwing, so an expected code such as 31 or 3
  // also proves that the run ended.
  int ExitCodeOf(const std::function<void()>& report) {
    try {
      report();
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return -1;
  }
  // The caller must keep first + count within the rows of the dump; nothing here checks it.
  std::vector<std::string> RowsOf(const Dump& dump, int first, int count) {
    return std::vector<std::string>(dump.rows.begin() + first, dump.rows.begin() + first + count);
  }

  std::unique_ptr<ErrorReporter> reporter_;
  // Stays 0 until a key wait has sampled the screen, so finding 0x4F also proves that the sample
  // was taken.
  std::uint8_t attributeWhileWaiting_ = 0;
};

TEST_F(ReporterWindowsTest, ErrorReportShowsSixCentredLinesInTheAttentionAttribute) {
  StartReporter("Enter");
  // 31 is the exit code when the test sets none of its own; the next test sets 3 and gets 3 back.
  // The 116 passed here is shown as 2116, that is with 2000 added.
  EXPECT_EQ(ExitCodeOf([&] { reporter_->ReportError(116, 12); }), 31);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // Six lines and two borders make 8 rows, and (25 - 8) / 2 puts the first at row 8. The longest
  // text has 56 characters; with a space and a border on each side the box is 60 wide and starts
  // after (80 - 60) / 2 = 10 columns.
  EXPECT_THAT(RowsOf(dumps[0], 8, 8),
              ElementsAre("          ┌──────────────────────────────────────────────────────────┐",
                          "          │ On script line 12 we had a problem:                      │",
                          "          │                                                          │",
                          "          │ Error Code 2116                                          │",
                          "          │ An argument or option word is missing or not recognized. │",
                          "          │                                                          │",
                          "          │                 Press a key to continue.                 │",
                          "          └──────────────────────────────────────────────────────────┘"));
  // The screen cell holds the bare attribute 0x4F, while popupAttribute keeps the same value in
  // its high byte, hence 0x4F00 below.
  EXPECT_EQ(attributeWhileWaiting_, 0x4F);
  // After the report the popup attribute is the attention attribute for good.
  EXPECT_EQ(screen_->Settings().popupAttribute, 0x4F00);
}

TEST_F(ReporterWindowsTest, WithoutTheIndexFileFiveLinesAndTheScriptsExitCode) {
  StartReporter("Enter", false);
  run_.exitCode = 3;
  EXPECT_EQ(ExitCodeOf([&] { reporter_->ReportError(116, 12); }), 3);
  const Dump dump = LogDumps().at(0);
  // One line fewer than with the index: 7 rows start at (25 - 7) / 2 = 9, and the box shrinks to
  // the 35 characters of its first line.
  EXPECT_THAT(RowsOf(dump, 9, 7), ElementsAre("                    ┌─────────────────────────────────────┐",
                                               "                    │ On script line 12 we had a problem: │",
                                               "                    │                                     │",
                                               "                    │ Error Code 2116                     │",
                                               "                    │                                     │",
                                               "                    │       Press a key to continue.      │",
                                               "                    └─────────────────────────────────────┘"));
}

TEST_F(ReporterWindowsTest, QueryContinueAnsweredYesReturnsWithThePopupAttributeBack) {
  StartReporter("y");
  // Called without ExitCodeOf, since a yes must return to the script; a RunEnd thrown here would
  // fail the test.
  reporter_->QueryContinue("Unable to open C:\\LOG.TXT", 4);
  const Dump dump = LogDumps().at(0);
  std::string all;
  // Joining the rows lets a text be found wherever the box stands, and the line break keeps a
  // match from running over two rows.
  for (const std::string& row : dump.rows) all += row + "\n";
  EXPECT_NE(all.find("We've encountered an error as follows:"), std::string::npos);
  EXPECT_NE(all.find("On script line 4 we had a problem:"), std::string::npos);
  EXPECT_NE(all.find("Continue installing?"), std::string::npos);
  EXPECT_NE(all.find("or <Ctrl X> to quit."), std::string::npos);
  EXPECT_EQ(attributeWhileWaiting_, 0x4F);
  // The script goes on after a yes, so its own popup colour has to return; ReportError, which ends
  // the run, leaves the attention colour set.
  EXPECT_EQ(screen_->Settings().popupAttribute, 0x3F00);
}

TEST_F(ReporterWindowsTest, QueryContinueAnsweredNoEndsWithTheClosingNotices) {
  // N answers the question and Enter dismisses the closing notice, which gives the two dumps
  // checked below.
  StartReporter("N Enter");
  // The status is set before the report because the closing notice tells that the installation is
  // not complete.
  run_.completionStatus = CompletionStatus::kUnfinished;
  EXPECT_EQ(ExitCodeOf([&] { reporter_->QueryContinue("Unable to write to C:\\LOG.TXT", 9); }), 31);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  // Two lines and two borders start at row (25 - 4) / 2 = 10, which puts the text on rows 11 and
  // 12.
  EXPECT_NE(dumps[1].rows[11].find("The installation process is not complete."), std::string::npos);
  EXPECT_NE(dumps[1].rows[12].find("Press a key to continue."), std::string::npos);
}

TEST_F(ReporterWindowsTest, CtrlXAtTheQuestionConfirmsAndEnds) {
  // CtrlX brings up the confirmation and Y accepts it. Two dumps for two keys show that no further
  // notice waits after the Y.
  StartReporter("CtrlX Y");
  EXPECT_EQ(ExitCodeOf([&] { reporter_->QueryContinue("x", 1); }), 31);
  EXPECT_EQ(LogDumps().size(), 2u);
}

TEST_F(ReporterWindowsTest, SupportInformationFollowsTheReport) {
  // The first Enter closes the error popup, the second the support box, so the support lines are
  // looked for in the second dump.
  StartReporter("Enter Enter");
  run_.supportInformation = {"Call 555-0100 for help.", "Quote %CODE%."};
  EXPECT_EQ(ExitCodeOf([&] { reporter_->ReportError(116, 12); }), 31);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  std::string all;
  for (const std::string& row : dumps[1].rows) all += row + "\n";
  EXPECT_NE(all.find("│ Call 555-0100 for help."), std::string::npos);
  EXPECT_NE(all.find("│ Quote %CODE%."), std::string::npos);  // as written, not expanded
  EXPECT_NE(all.find("Press a key to continue."), std::string::npos);
}

TEST_F(ReporterWindowsTest, ForceErrorShowsTheSupportLinesInTheAttentionAttribute) {
  StartReporter("Enter");
  run_.supportInformationDefined = true;
  run_.supportInformation = {"Call 555-0100 for help."};
  // Unlike ReportError this returns, so the box has to be closed and the popup colour put back by
  // the time the checks below run.
  reporter_->ForceError(3);  // the script goes on
  const Dump dump = LogDumps().at(0);
  std::string all;
  for (const std::string& row : dump.rows) all += row + "\n";
  // The two blanks after the text show that the line is padded to a box wider than itself.
  EXPECT_NE(all.find("│ Call 555-0100 for help.  "), std::string::npos);
  EXPECT_EQ(attributeWhileWaiting_, 0x4F);
  EXPECT_EQ(screen_->Settings().popupAttribute, 0x3F00);
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(ReporterWindowsTest, InANestedRunTheReportReturns) {
  StartReporter("Enter");
  int ended = 0;
  ReporterHooks hooks;
  hooks.endCurrentRun = [&] { ++ended; };
  reporter_->SetHooks(std::move(hooks));
  // A depth above zero marks a nested run. The report then calls endCurrentRun and returns instead
  // of throwing RunEnd, so that only the inner run stops.
  run_.hotKeyDepth = 1;
  reporter_->ReportError(116, 12);
  EXPECT_EQ(ended, 1);
  // The code is kept as it was passed, 116, without the 2000 added for display.
  EXPECT_EQ(run_.scriptErrorCode, 116);
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(ReporterWindowsTest, CompileErrorGoesToAMessageBox) {
  StartReporter("Enter");
  EXPECT_EQ(ExitCodeOf([&] { reporter_->ReportCompileError(88, "COUNT", 3); }), 31);
  const Dump dump = LogDumps().at(0);
  std::string all;
  for (const std::string& row : dump.rows) all += row + "\n";
  // The match takes in both side borders, so the text must fill the box with two blanks on each
  // side. The number is 2000 + 88.
  EXPECT_NE(all.find("│  Error line 3: (COUNT): 2088  │"), std::string::npos);
}

}  // namespace
}  // namespace qm::testing
