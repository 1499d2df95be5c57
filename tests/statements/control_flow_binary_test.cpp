// A headless run of the real quillmar binary on a bundled installer whose
// script loops, branches, calls a procedure and executes a further script;
// the exit code it ends with proves the path it took.

#include <gtest/gtest.h>

#include <cstdlib>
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
using test_support::RunIn;
using test_support::WriteFile;

using ControlFlowBinary = test_support::BundledProductTest;

// [Number1] takes the values 1 to 5, and only the pass with 3 jumps past the call. Running the
// procedure body in normal flow would add 2 more, and a lost jump would add another 2, so just the
// right path gives 9 and code 42. With any other sum the last line returns the sum itself, which
// helps to see what went wrong.
TEST_F(ControlFlowBinary, ScriptThatLoopsBranchesCallsAndExecutesEndsWithTheCodeItComputed) {
  const std::string script =
      "TestMode\r\n"
      "Procedure AddTwo\r\n"
      "  IncrementNumber [Number2]\r\n"
      "  IncrementNumber [Number2]\r\n"
      "EndProcedure\r\n"
      "While [Number1] < 5\r\n"
      "  IncrementNumber [Number1]\r\n"
      "  If [Number1] = 3\r\n"
      "    GoTo next\r\n"
      "  Else\r\n"
      "    Do AddTwo\r\n"
      "  EndIf\r\n"
      ":next\r\n"
      "EndWhile\r\n"
      ";; four passes called the procedure: 8; the further script adds one\r\n"
      "LoadScript C:\\PARTS\\MORE.INF\r\n"
      "ExecuteScript MORE.INF\r\n"
      "If [Number2] = 9\r\n"
      "  [QUILLMARExitCode] := 42\r\n"
      "  SoLong Quietly\r\n"
      "EndIf\r\n"
      "[QUILLMARExitCode] := [Number2]\r\n";
  const fs::path dir = Bundled(script);
  // The drive option below maps C: to this directory, so the file is what the script finds as
  // C:\PARTS\MORE.INF.
  WriteFile(root_ / "c" / "PARTS" / "MORE.INF", "IncrementNumber [Number2]\r\n");
  const Outcome run =
      RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--drive", "C=" + (root_ / "c").string()});
  EXPECT_EQ(run.exitCode, 42) << run.out << run.err;
}

// MORE.INF was never loaded, so ExecuteScript does nothing and the run goes on. [Number2] stays at
// 4 after four passes, the test for 9 fails and 4 becomes the exit code.
TEST_F(ControlFlowBinary, WithoutTheFurtherScriptTheOtherBranchSetsTheCode) {
  const std::string script =
      "TestMode\r\n"
      "While [Number1] < 4\r\n"
      "  IncrementNumber [Number1]\r\n"
      "  IncrementNumber [Number2]\r\n"
      "EndWhile\r\n"
      "ExecuteScript MORE.INF\r\n"
      "If [Number2] = 9\r\n"
      "  [QUILLMARExitCode] := 42\r\n"
      "  SoLong Quietly\r\n"
      "EndIf\r\n"
      "[QUILLMARExitCode] := [Number2]\r\n";
  const fs::path dir = Bundled(script);
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
  EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
}

// Help is defined below the LetButton line, so the binding has to find a procedure that the run
// has not reached yet. One press adds 2, which tells a single run of Help from none and from two.
TEST_F(ControlFlowBinary, KeyBoundWithLetButtonRunsItsProcedureFromThePrompt) {
  const std::string script =
      "LetButton <F5> Do Help\r\n"
      "PressAnyKey\r\n"
      "[QUILLMARExitCode] := [Number1]\r\n"
      "Procedure Help\r\n"
      "  IncrementNumber [Number1]\r\n"
      "  IncrementNumber [Number1]\r\n"
      "EndProcedure\r\n";
  const fs::path dir = Bundled(script);
  // F5 runs the procedure and does not answer the prompt; Enter does.
  const Outcome pressed = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "F5 Enter"});
  EXPECT_EQ(pressed.exitCode, 2) << pressed.out << pressed.err;
  const Outcome notPressed = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", "Enter"});
  EXPECT_EQ(notPressed.exitCode, 0) << notPressed.out << notPressed.err;
}

}  // namespace
}  // namespace qm
