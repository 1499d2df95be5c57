// Headless runs of the real quillmar binary on a bundled installer whose
// script computes with the value statements and ends with the exit code it
// computed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundled_product_test.h"
#include "host_process.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;

using ComputingScript = test_support::BundledProductTest;

TEST_F(ComputingScript, EndsWithTheExitCodeItComputed) {
  // DelayScreenDraw: the screen is not taken over, so the text stays at exit.
  const fs::path dir = Bundled(
      "TestMode\r\nDelayScreenDraw\r\n"
      "[Number1] := 5\r\n"
      "[String1] := Disk 1\r\n"
      "IncrementNumber [Number1]\r\n"
      "[Number1] := [Number1] * 7\r\n"
      "IncrementString [String1]\r\n"
      "EncryptString [String1]\r\n"
      "DecryptString [String1]\r\n"
      "[COMMANDLINE2] := [String1]\r\n"
      "Delay 1000\r\n"
      "Beep\r\n"
      ".C [COMMANDLINE2]\r\n"
      "DecrementNumber [Number1]\r\n"
      "[QUILLMARExitCode] := ([Number1] + 1) * 2 + 256\r\n");
  const fs::path log = root_ / "screens.txt";
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--screen-log", log.string()});
  // ((5 + 1) * 7 - 1 + 1) * 2 + 256 = 340, whose low byte is 84.
  EXPECT_EQ(run.exitCode, 84) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(ReadFile(log).find("DISK 2"), std::string::npos) << ReadFile(log);
}

TEST_F(ComputingScript, DeclaredVariablesCountToo) {
  const fs::path dir = Bundled(
      "DefineVariables\r\n"
      "Number [Count] := 5\r\n"
      "Text [Name] := b\r\n"
      "EndDefineVariables\r\n"
      "IncrementNumber [Count]\r\n"
      "IncrementNumber [Count]\r\n"
      "DecrementString [Name]\r\n"
      "[COMMANDLINE5] := [Name]\r\n"
      "IncrementString [COMMANDLINE5]\r\n"
      "[QUILLMARExitCode] := [Count] * 10\r\n"
      ".L [COMMANDLINE5]\r\n"
      "DelayScreenDraw\r\n");  // the screen is not taken over: the text stays at exit
  const fs::path log = root_ / "screens.txt";
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--screen-log", log.string()});
  EXPECT_EQ(run.exitCode, 70) << run.out << run.err;
  EXPECT_NE(ReadFile(log).find("\nb\n"), std::string::npos) << ReadFile(log);
}

TEST_F(ComputingScript, ConditionsChooseTheBranches) {
  const fs::path dir = Bundled(
      "[Number1] := 12\r\n"
      "[String1] := Hello   World\r\n"
      "[Number2] := 0\r\n"
      "If [Number1] > 9 .AND. [String1] contains WORLD\r\n"
      "IncrementNumber [Number2]\r\n"
      "EndIf\r\n"
      "If .NOT. VGA .OR. [String1] = BLANKSTRING\r\n"
      "[Number2] := [Number2] + 10\r\n"
      "EndIf\r\n"
      "If VGA .AND. ([Number1] = 012 .OR. N) .AND. [String1] = hello world\r\n"
      "[Number2] := [Number2] + 100\r\n"
      "EndIf\r\n"
      "[QUILLMARExitCode] := [Number2]\r\n");
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
  // The default machine has a VGA adapter.
  EXPECT_EQ(run.exitCode, 101) << run.out << run.err;
}

TEST_F(ComputingScript, ADivisionByZeroIsReportedOnItsLine) {
  const fs::path dir = Bundled(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 7\r\n"
      "[QUILLMARExitCode] := 5/0\r\n");
  const fs::path log = root_ / "screens.txt";
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "Enter", "--screen-log", log.string()});
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  // The report is a window: its text is on the screen the run waited on.
  EXPECT_NE(ReadFile(log).find("On script line 3"), std::string::npos) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("Error Code 2234"), std::string::npos) << ReadFile(log);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

using ReportedLine = test_support::BundledProductTest;

struct WindowFault {
  const char* script;
  const char* line;
};

class WindowFaultLine : public test_support::BundledProductTest, public ::testing::WithParamInterface<WindowFault> {};

// A window that cannot be set up is reported on the line that asked for it.
TEST_P(WindowFaultLine, IsTheLineOfTheStatement) {
  const fs::path dir = Bundled(GetParam().script);
  const fs::path log = root_ / "screens.txt";
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "Y", "--screen-log", log.string()});
  const std::string screens = ReadFile(log);
  EXPECT_NE(screens.find("Unable to set up window."), std::string::npos) << screens << run.err;
  EXPECT_NE(screens.find(GetParam().line), std::string::npos) << screens;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, WindowFaultLine,
    ::testing::Values(WindowFault{"ClearScreen\r\n;; one\r\n;; two\r\n;; three\r\n;; four\r\n"
                                  "TextBox @xy(70,1)\r\nABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY\r\nEndTextBox\r\n",
                                  "On script line 6 we had a problem:"},
                      WindowFault{"ClearScreen\r\n;; one\r\n;; two\r\n;; three\r\n"
                                  "GetMenuChoice @xy(75,20)\r\nFirst choice of the menu\r\nSecond choice\r\nEndGetMenuChoice\r\n",
                                  "On script line 5 we had a problem:"}));

// Line numbers of long scripts stay true past 32,767, in reports and in the
// statement log.
TEST_F(ReportedLine, KeepsItsNumberInAScriptOf40000Lines) {
  std::string script = "TestMode\r\n";
  for (int line = 2; line < 39999; ++line) script += ";; line\r\n";
  script += "Beep\r\n[Number1] := 5 / 0\r\n";
  const fs::path dir = Bundled(script);
  const fs::path log = root_ / "screens.txt";
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(),
                            {"--headless", "--keys", "Enter", "--screen-log", log.string(), "-DG2STMT.LOG"});
  const std::string screens = ReadFile(log);
  EXPECT_NE(screens.find("On script line 40000 we had a problem:"), std::string::npos) << screens << run.err;
  EXPECT_EQ(screens.find("-25536"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "STMT.LOG"), "1. TestMode\r\n39999. Beep\r\n");
}

}  // namespace
}  // namespace qm
