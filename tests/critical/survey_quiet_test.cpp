// The survey's drive probes with the run's handler: quiet mode retries and
// answers ignore, so an empty floppy drive never shows the box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../spine/spine_test_support.h"
#include "run/installer.h"
#include "startup/critical_error_run.h"
#include "startup/startup_run.h"
#include "values/survey_port.h"

namespace qm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TestMachineOptions EmptyFloppyMachine(std::string keys) {
  TestMachineOptions options;
  TestDriveSpec floppy('A', DriveKind::kFloppy);
  floppy.ready = false;
  options.drives = {floppy, TestDriveSpec{'C'}};
  options.keys = std::move(keys);
  return options;
}

TEST(SurveyQuietMode, TheProbesGuardSwitchesTheRunsHandler) {
  TestMachine test(EmptyFloppyMachine(""));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Installer installer(test.Get());
  installer.catalog = testing::EnglishCatalog();
  InstallCriticalErrorHandler(installer);
  PrepareCriticalErrorBox(installer);
  CriticalErrorHandler* handler = RunCriticalErrorHandler(installer);
  ASSERT_NE(handler, nullptr);
  FindData data;
  {
    QuietCriticalErrors quiet(installer.surveyPort, installer.machine.DosMajor());
    EXPECT_EQ(handler->Mode(), CriticalErrorMode::kQuiet);
    EXPECT_EQ(test.Get().Files().FindFirst("A:\\*.*", 0, data), DosError::kDriveNotReady);
    EXPECT_TRUE(installer.surveyPort.TakeCriticalErrorFlag());
    EXPECT_TRUE(handler->TakeFlag());
    ASSERT_TRUE(handler->LastError().has_value());
    EXPECT_EQ(handler->LastError()->code, 2);
    EXPECT_EQ(handler->RetryCount(), 0);  // fifteen calls: the last one handled
  }
  EXPECT_EQ(handler->Mode(), CriticalErrorMode::kInteractive);
  EXPECT_EQ(test.ScreenLogText(), "");
}

// A whole run on a machine with an empty floppy drive: the survey probes
// it quietly, no box waits for a key, and the script runs to its end.
TEST(SurveyQuietMode, AWholeRunWithAnEmptyFloppyShowsNoBox) {
  TestMachine test(EmptyFloppyMachine(""));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "SETUP.EXE", testing::InstallerFile(testing::EnglishModule(), "Delay 1\r\n")));
  test.Get().Files().SelectDrive('C');
  StartupOptions startup;
  EXPECT_EQ(RunInstaller(test.Get(), {}, startup), 31);
  EXPECT_THAT(test.ScreenLogText(), Not(HasSubstr("door")));
}

// A script's drive test during the run: quiet, so the answer is simply "not ready".
TEST(SurveyQuietMode, DriveIsReadyOnAnEmptyFloppyAsksNothing) {
  TestMachine test(EmptyFloppyMachine(""));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "SETUP.EXE",
                                 testing::InstallerFile(testing::EnglishModule(),
                                                        "TestMode\r\n[QUILLMARExitCode] := 5\r\n"
                                                        "If DRIVEISREADY A\r\n[QUILLMARExitCode] := 6\r\nEndIf\r\n")));
  test.Get().Files().SelectDrive('C');
  StartupOptions startup;
  EXPECT_EQ(RunInstaller(test.Get(), {}, startup), 5);
  EXPECT_THAT(test.ScreenLogText(), Not(HasSubstr("door")));
}

// Loading a script from the empty floppy is not a probe: the box asks, a key
// retries, Esc ends the run with its ExitCode and leaves the screen blank.
TEST(SurveyQuietMode, LoadingAScriptFromAnEmptyFloppyShowsTheBoxInTheRun) {
  TestMachine test(EmptyFloppyMachine("Enter Esc"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "SETUP.EXE",
                                 testing::InstallerFile(testing::EnglishModule(),
                                                        "TestMode\r\n[QUILLMARExitCode] := 5\r\n"
                                                        "LoadScript A:\\MORE.SCR\r\n[QUILLMARExitCode] := 6\r\n")));
  test.Get().Files().SelectDrive('C');
  StartupOptions startup;
  EXPECT_EQ(RunInstaller(test.Get(), {}, startup), 5);
  const std::string log = test.ScreenLogText();
  EXPECT_TRUE(testing::ShownInOrder(log, "Please close drive A's door or check the disk.\nTo quit trying, press <Esc>.\n"
                                         "Please close drive A's door or check the disk.\nTo quit trying, press <Esc>."))
      << log;
  EXPECT_EQ(test.KeysLeft(), 0u);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) ASSERT_EQ(test.Get().GetCell(row, column).character, ' ');
  }
}

// SetBetaTestMode ON in the script: the extended error first, then the box.
TEST(SurveyQuietMode, BetaTestModeFromTheScriptShowsTheDiagnosticsFirst) {
  TestMachine test(EmptyFloppyMachine("Space Esc"));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "SETUP.EXE",
                                 testing::InstallerFile(testing::EnglishModule(),
                                                        "TestMode\r\nSetBetaTestMode ON\r\n[QUILLMARExitCode] := 5\r\n"
                                                        "LoadScript A:\\MORE.SCR\r\n")));
  test.Get().Files().SelectDrive('C');
  StartupOptions startup;
  EXPECT_EQ(RunInstaller(test.Get(), {}, startup), 5);
  const std::string log = test.ScreenLogText();
  EXPECT_TRUE(testing::ShownInOrder(log, "Code: 15h   Class: 05h  Action: 07h  Locus: 02h\n"
                                         "Diagnostic for beta testers only, Press any key\n"
                                         "Please close drive A's door or check the disk."))
      << log;
}

}  // namespace
}  // namespace qm
