// Ctrl-C and Ctrl-Break: SIGINT and SIGQUIT end nothing while a run holds
// them, and the run puts back what it found.
#include <gtest/gtest.h>

#include <csignal>

#include "startup/critical_error_run.h"
#include "startup/installer.h"
#include "startup/platform/test_machine.h"

namespace qm {
namespace {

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

  static void* Disposition(int signalNumber) {
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return reinterpret_cast<void*>(now.sa_handler);
  }

  struct sigaction saved_ {};
};

TEST_F(BreakTest, InterruptAndQuitAreIgnoredUntilRestored) {
  void* quitBefore = Disposition(SIGQUIT);
  BreakVector breaks;
  ASSERT_TRUE(breaks.Install());
  EXPECT_FALSE(breaks.Install());
  EXPECT_EQ(Disposition(SIGINT), reinterpret_cast<void*>(SIG_IGN));
  EXPECT_EQ(Disposition(SIGQUIT), reinterpret_cast<void*>(SIG_IGN));
  std::raise(SIGINT);  // a Ctrl-C from the terminal: nothing happens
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

}  // namespace
}  // namespace qm
