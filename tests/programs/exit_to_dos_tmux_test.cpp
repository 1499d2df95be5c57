// ExitToDOS in a real terminal (tmux, no display): message 207 and the
// user's shell in the host folder of the current DOS directory; EXIT brings
// back the installer's screen unchanged, in raw mode again (a single key
// without Enter answers the next prompt), and the terminal ends in the mode
// it started in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "program_test_support.h"

namespace qm::program_test {
namespace {

class Tmux : public BinaryRun {
 protected:
  void TearDown() override { Tmux_({"kill-server"}); }
  test_support::Outcome Tmux_(std::vector<std::string> args) {
    args.insert(args.begin(), {"-L", socket_});
    return test_support::RunIn(root_, "/usr/bin/tmux", args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  }
  std::string Pane() { return Tmux_({"capture-pane", "-p", "-t", "qm"}).out; }
  // The pane once it shows what is wanted; empty after twenty seconds
  // without it (a loaded machine starts the sanitized installer slowly).
  std::string WaitUntil(const std::function<bool(const std::string&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string pane = Pane();
      if (wanted(pane)) return pane;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }
  std::string WaitFor(const std::string& text) {
    return WaitUntil([&text](const std::string& pane) { return pane.find(text) != std::string::npos; });
  }
  std::string socket_ = "qm-exit-to-dos-" + std::to_string(::getpid());
};

TEST_F(Tmux, ExitToDosGivesTheShellAndTheScreenBack) {
  Bundle({"SetTopLineTo The installer's top line", "SetBottomLineTo Its bottom line", "ClearScreen",
          "PopUp \"Screen check\"", "ExitToDOS", "PopUp \"Screen check\"", "[QUILLMARExitCode] := 7"});
  const std::string product = (root_ / "product").string();
  // The pane's command line is the test's own (tmux runs it through sh); the
  // installer starts the shell named by SHELL, with PS1 as its prompt.
  const std::string command = "cd '" + product + "' && stty -g > ../before.txt && " +
                              "SHELL=/bin/sh PS1='qm-shell$ ' ./INSTALL.EXE --drive A=. --drive C=../c; " +
                              "echo QM-EXIT=$?; stty -g > ../after.txt; sleep 60";
  ASSERT_EQ(Tmux_({"new-session", "-d", "-s", "qm", "-x", "100", "-y", "30", command}).exitCode, 0);

  const std::string before = WaitFor("Screen check");
  ASSERT_FALSE(before.empty()) << Pane();
  ASSERT_NE(before.find("The installer's top line"), std::string::npos) << before;
  Tmux_({"send-keys", "-t", "qm", "Enter"});
  const std::string shell = WaitFor("qm-shell$");
  ASSERT_FALSE(shell.empty()) << Pane();
  EXPECT_NE(shell.find("Type EXIT to return to the installer..."), std::string::npos) << shell;
  EXPECT_NE(shell.find("A:\\>"), std::string::npos) << shell;
  Tmux_({"send-keys", "-t", "qm", "pwd > where.txt; exit", "Enter"});

  // The screen comes back whole: the pane settles on what it showed before.
  const std::string after = WaitUntil([&before](const std::string& pane) { return pane == before; });
  EXPECT_EQ(after, before) << Pane();
  EXPECT_EQ(test_support::ReadFile(root_ / "product" / "where.txt"),
            std::filesystem::canonical(root_ / "product").string() + "\n");

  Tmux_({"send-keys", "-t", "qm", "x"});  // no Enter: raw mode again
  EXPECT_FALSE(WaitFor("QM-EXIT=7").empty()) << Pane();
  for (int i = 0; i < 500 && !std::filesystem::exists(root_ / "after.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(test_support::ReadFile(root_ / "after.txt"), test_support::ReadFile(root_ / "before.txt"));
}

}  // namespace
}  // namespace qm::program_test
