// Ctrl-C and Ctrl-Break: SIGINT and SIGQUIT end nothing while a run holds
// them, and the run puts back what it found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/program_runner.h"
#include "machine/terminal_guard.h"
#include "machine/test_machine.h"
#include "run/installer.h"
#include "startup/critical_error_run.h"

namespace qm {
namespace {

// volatile sig_atomic_t is a type that a signal handler may write while the interrupted code reads
// it.
volatile std::sig_atomic_t interruptsSeen = 0;
void CountInterrupt(int) { interruptsSeen = interruptsSeen + 1; }

// Puts a counting SIGINT handler in place for the test and the default back after.
class BreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    interruptsSeen = 0;
    struct sigaction counting {};
    counting.sa_handler = CountInterrupt;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGINT, &counting, &saved_), 0);
  }
  void TearDown() override { ::sigaction(SIGINT, &saved_, nullptr); }

  // A null new action makes sigaction report the current one without changing it. The handler is
  // returned as void* so that tests can compare it with SIG_IGN, SIG_DFL or a function.
  static void* Disposition(int signalNumber) {
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return reinterpret_cast<void*>(now.sa_handler);
  }

  struct sigaction saved_ {};
};

TEST_F(BreakTest, InterruptAndQuitAreIgnoredUntilRestored) {
  // The fixture replaces only SIGINT, so whatever SIGQUIT had on entry is noted here for the check
  // after Restore.
  void* quitBefore = Disposition(SIGQUIT);
  BreakVector breaks;
  ASSERT_TRUE(breaks.Install());
  // Refused while the first Install is in force; a second one could otherwise record SIG_IGN as
  // the state to go back to.
  EXPECT_FALSE(breaks.Install());
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));
  EXPECT_EQ(Disposition(SIGQUIT), reinterpret_cast<void*>(SIG_IGN));
  std::raise(SIGINT);  // a Ctrl-C from the terminal: nothing happens
  // raise returns only after the signal has been dealt with, so the next check needs no wait.
  // Under its default action SIGQUIT would end the test process here.
  std::raise(SIGQUIT);
  EXPECT_EQ(interruptsSeen, 0);
  breaks.Restore();
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(CountInterrupt));
  EXPECT_EQ(Disposition(SIGQUIT), quitBefore);
  std::raise(SIGINT);
  EXPECT_EQ(interruptsSeen, 1);
}

TEST_F(BreakTest, TheExitHandlersRestoreStepPutsTheBreakKeysBack) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Installer installer(test.Get());
  InstallBreakHandlers(installer);
  ASSERT_TRUE(installer.exitState.restoreControlBreak);
  std::raise(SIGINT);
  EXPECT_EQ(interruptsSeen, 0);
  installer.exitState.restoreControlBreak();
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(CountInterrupt));
}

TEST_F(BreakTest, AnExitStepSetEarlierStillRunsAfterTheBreakKeysComeBack) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Installer installer(test.Get());
  void* seenByEarlierStep = nullptr;
  // Records the SIGINT handler at the moment this step runs. Finding CountInterrupt shows the
  // order: break keys first, then the step that was set before.
  installer.exitState.restoreControlBreak = [&] { seenByEarlierStep = Disposition(SIGINT); };
  InstallBreakHandlers(installer);
  installer.exitState.restoreControlBreak();
  EXPECT_EQ(seenByEarlierStep, reinterpret_cast<void*>(CountInterrupt));
}

// Nobody calls the restore step here. Leaving the inner block destroys the installer, and that
// alone has to bring the counting handler back.
TEST_F(BreakTest, AnInstallerThatGoesAwayPutsThemBackToo) {
  {
    TestMachine test;
    ASSERT_TRUE(test.Ok()) << test.Error();
    Installer installer(test.Get());
    InstallBreakHandlers(installer);
    EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));
  }
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(CountInterrupt));
}

// A program the installer starts gets the interrupt key back: Ctrl-C stops
// that program (and the run sees it was interrupted), never the installer.
TEST_F(BreakTest, AProgramStartedDuringTheRunCanBeInterrupted) {
  namespace fs = std::filesystem;
  // mkdtemp overwrites the six X characters in place, so pattern must be writable and afterwards
  // holds the real directory name.
  std::string pattern = (fs::temp_directory_path() / "qm-break-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path directory = pattern;
  const fs::path program = directory / "INTR.SH";
  {
    // The block closes the file before it is run: the script has to be flushed to disk, and Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream out(program);
    // The script sends SIGINT to its own shell. An ignored signal stays ignored across exec, so
    // unless the runner resets it for the child, the script would live on and exit with 4.
    out << "#!/bin/sh\nkill -INT $$\nexit 4\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  BreakVector breaks;
  ASSERT_TRUE(breaks.Install());
  ProgramRequest request;
  request.dosProgram = "C:\\INTR.SH";
  request.hostProgram = program;
  request.hostWorkingDirectory = directory;
  HostProgramRunner runner;
  ProgramResult result = runner.Run(request);
  EXPECT_EQ(result.outcome, ProgramOutcome::kInterrupted);
  // For an interrupted program the exit code holds the signal number, not a status chosen by the
  // program.
  EXPECT_EQ(result.exitCode, SIGINT);
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));  // the installer's own stays ignored
  breaks.Restore();
  fs::remove_all(directory);
}

// The full-screen presenter's guard, armed while the break keys are
// ignored, keeps them ignored and still catches SIGTERM to give the terminal back.
TEST_F(BreakTest, TheTerminalGuardLeavesIgnoredBreakKeysIgnored) {
  // A pseudo-terminal stands in for a real one. grantpt and unlockpt must come before the other
  // end is opened, and O_NOCTTY keeps it from becoming the controlling terminal of the test
  // process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  void* termBefore = Disposition(SIGTERM);
  // The later comparisons with SIG_DFL mean something only if SIGTERM starts out at its default.
  ASSERT_EQ(termBefore, reinterpret_cast<void*>(SIG_DFL));
  BreakVector breaks;
  ASSERT_TRUE(breaks.Install());
  std::string error;
  ASSERT_TRUE(ArmTerminalRestore(terminal, terminal, nullptr, error)) << error;
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));
  EXPECT_EQ(Disposition(SIGQUIT), reinterpret_cast<void*>(SIG_IGN));
  EXPECT_NE(Disposition(SIGTERM), reinterpret_cast<void*>(SIG_DFL));  // the guard's handler
  EXPECT_NE(Disposition(SIGHUP), reinterpret_cast<void*>(SIG_DFL));
  std::raise(SIGINT);
  EXPECT_EQ(interruptsSeen, 0);
  EXPECT_TRUE(TerminalRestoreArmed());
  DisarmTerminalRestore();
  EXPECT_EQ(Disposition(SIGTERM), reinterpret_cast<void*>(SIG_DFL));
  // Disarming undoes only what the guard changed. The break keys stay ignored until BreakVector,
  // installed first and restored last, gives them back.
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));
  breaks.Restore();
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(CountInterrupt));
  ::close(terminal);
  ::close(master);
}

// Without the break keys ignored the guard catches SIGINT as before.
TEST_F(BreakTest, TheTerminalGuardStillCatchesAnInterruptThatIsNotIgnored) {
  // The same terminal set-up as in the test before, but without a BreakVector, so the guard finds
  // the fixture's counting handler on SIGINT.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  std::string error;
  ASSERT_TRUE(ArmTerminalRestore(terminal, terminal, nullptr, error)) << error;
  void* during = Disposition(SIGINT);
  // Neither the counting handler nor SIG_IGN is left while armed, so the guard has put something
  // else in place. Disarming must then bring back the handler it found, not the default.
  EXPECT_NE(during, reinterpret_cast<void*>(CountInterrupt));
  EXPECT_NE(during, reinterpret_cast<void*>(SIG_IGN));
  DisarmTerminalRestore();
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(CountInterrupt));
  ::close(terminal);
  ::close(master);
}

}  // namespace
}  // namespace qm
