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
