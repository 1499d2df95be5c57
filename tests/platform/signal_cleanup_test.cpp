// The files a run notes for the signal cleanup: removed when a terminating
// signal ends the process, kept once forgotten; and a signal that comes
// while the cleanup signals are held back waits until they are let go.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "machine/signal_cleanup.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(SignalCleanupDeathTest, ATerminatingSignalRemovesTheNotedFilesOnly) {
  test_support::TempFolder dir("qm-cleanup");
  const fs::path noted = dir.Path() / "NOTED.QM$";
  const fs::path forgotten = dir.Path() / "FORGOTTEN.QM$";
  EXPECT_EXIT(
      {
        Touch(noted);
        Touch(forgotten);
        SignalCleanupPath keep(noted, CleanupKind::kFile);
        SignalCleanupPath gone(forgotten, CleanupKind::kFile);
        gone.Forget();
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(fs::exists(noted));
  EXPECT_TRUE(fs::exists(forgotten));
}

TEST(SignalCleanupDeathTest, ASignalWhileHeldWaitsUntilTheStepsAreDone) {
  test_support::TempFolder dir("qm-cleanup");
  const fs::path partial = dir.Path() / "LIB.001.partial";
  const fs::path done = dir.Path() / "LIB.001";
  EXPECT_EXIT(
      {
        Touch(partial);
        SignalCleanupPath note(partial, CleanupKind::kFile);
        {
          const CleanupSignalsHeld held;
          std::raise(SIGINT);
          // Still running: the rename goes through before the signal lands.
          fs::rename(partial, done);
          note.Forget();
        }
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_TRUE(fs::exists(done));
  EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
}  // namespace qm
