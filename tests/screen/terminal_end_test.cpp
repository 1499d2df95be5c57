// The real installer in a pseudo-terminal: what the terminal is left showing
// when the run ends, checked against the headless run's end dump of the same
// product. "linux" has no alternate screen, "xterm-256color" has one.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bundled_product.h"
#include "host_process.h"
#include "screen_dumps.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The clear capability of each description, and xterm's way back from its
// alternate screen.
constexpr char kLinuxClear[] = "\x1b[H\x1b[J";
constexpr char kXtermClear[] = "\x1b[H\x1b[2J";
constexpr char kXtermLeaveAlternate[] = "\x1b[?1049l";

// Restores the screen at the exit (the default), with an exit message.
constexpr char kRestoringScript[] =
    "SetExitMessageTo \"Bye.\"\r\nSetBackgroundCharTo B1\r\nClearScreen\r\nPopUp \"Ready\"\r\n";
constexpr char kClearingScript[] =
    "SetClearScreenOnExit On\r\nSetExitMessageTo \"Bye.\"\r\nSetBackgroundCharTo B1\r\nClearScreen\r\n"
    "PopUp \"Ready\"\r\n";

class TerminalEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test_support::TempFolder("qm-terminal-end");
    restoring_ = Bundle("restoring", kRestoringScript);
    clearing_ = Bundle("clearing", kClearingScript);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static fs::path Bundle(const std::string& name, const std::string& script) {
    test_support::BundledProduct product =
        test_support::BundleProduct(folder_->Path() / name, script, QUILLMAR_MAKE_PATH, QUILLMAR_PATH, QUILLMAR_DATA_DIR);
    EXPECT_EQ(product.made.exitCode, 0) << product.made.err;
    fs::create_directories(product.directory / "c");
    return product.directory;
  }

  // The headless end dump of the product run with Enter for its one key,
  // without the blank rows at the bottom.
  static std::vector<std::string> EndDump(const fs::path& product) {
    test_support::Outcome run = test_support::RunIn(
        product, (product / "SETUP.EXE").string(), {"--headless", "--drive", "C=c", "--keys", "Enter", "--screen-log", "end.log"});
    EXPECT_EQ(run.exitCode, 31) << run.err;
    std::vector<test_support::Dump> dumps = test_support::Dumps(test_support::ReadFile(product / "end.log"));
    fs::remove(product / "end.log");
    if (dumps.empty()) return {};
    std::vector<std::string> rows = dumps.back().rows;
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  void TearDown() override {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (errors_ >= 0) close(errors_);
  }

  // Runs the product's SETUP.EXE on an 80 x 25 terminal of the given type.
  void Start(const fs::path& product, const char* term) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      // Diagnostics go to the test, not onto the screen under test.
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (chdir(product.c_str()) != 0) _exit(126);
      setenv("TERM", term, 1);
      unsetenv("ESCDELAY");
      execl("./SETUP.EXE", "SETUP.EXE", "--drive", "C=c", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    errors_ = pipeFds[0];
    fcntl(errors_, F_SETFL, O_NONBLOCK);
  }

  // Reads the terminal until its output holds the text (false after 10 s).
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!Pump(50)) return false;
    }
    return true;
  }

  // False once the terminal is closed on the other side.
  bool Pump(int timeoutMs) {
    pollfd fds{master_, POLLIN, 0};
    if (poll(&fds, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits for the end and reads all that was written; the wait status.
  int Reap() {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) Pump(50);
    reaped_ = true;
    while (Pump(50)) {
    }
    char buffer[4096];
    for (ssize_t n; (n = read(errors_, buffer, sizeof buffer)) > 0;) errorText_.append(buffer, static_cast<std::size_t>(n));
    return status;
  }

  bool ModesCooked() {
    termios modes{};
    if (tcgetattr(master_, &modes) != 0) return false;
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_lflag & ISIG);
  }

  // What the terminal shows when `clear` is the last clear it got and only
  // text follows: the rows written, CR dropped. Empty when something other
  // than text follows the clear.
  static std::vector<std::string> RowsAfterLastClear(const std::string& output, const std::string& clear) {
    std::size_t at = output.rfind(clear);
    if (at == std::string::npos) return {};
    std::string text = output.substr(at + clear.size());
    if (text.find('\x1b') != std::string::npos) return {};
    std::vector<std::string> rows(1);
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        rows.emplace_back();
      } else {
        rows.back() += c;
      }
    }
    return rows;
  }

  static test_support::TempFolder* folder_;
  static fs::path restoring_;
  static fs::path clearing_;
  pid_t child_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  int errors_ = -1;
  std::string output_;
  std::string errorText_;
};

test_support::TempFolder* TerminalEnd::folder_ = nullptr;
fs::path TerminalEnd::restoring_;
fs::path TerminalEnd::clearing_;

// The rows as the end dump holds them, then the cursor alone on the next row.
void ExpectScreenThenCursor(std::vector<std::string> shown, const std::vector<std::string>& dump,
                            const std::string& output) {
  ASSERT_FALSE(shown.empty()) << "no clear followed by text alone at the end:\n" << output;
  EXPECT_EQ(shown.back(), "");  // the cursor at the start of a row below the text
  shown.pop_back();
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  EXPECT_EQ(shown, dump);
}

TEST_F(TerminalEnd, WithoutAnAlternateScreenTheTerminalIsClearedAndShowsTheRestoredScreen) {
  const std::vector<std::string> dump = EndDump(restoring_);
  ASSERT_GE(dump.size(), 2u);
  EXPECT_EQ(dump.back(), "Bye.");
  Start(restoring_, "linux");
  ASSERT_TRUE(WaitFor("Ready")) << output_;
  Type("\r");
  int status = Reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 31) << status << errorText_;
  ExpectScreenThenCursor(RowsAfterLastClear(output_, kLinuxClear), dump, output_);
  EXPECT_TRUE(ModesCooked());
}

TEST_F(TerminalEnd, WithoutAnAlternateScreenATerminationSignalLeavesAClearedTerminal) {
  Start(restoring_, "linux");
  ASSERT_TRUE(WaitFor("Ready")) << output_;
  const std::size_t drawn = output_.size();
  kill(child_, SIGTERM);
  int status = Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << errorText_;
  // The popup is cleared away: the clear is the last thing the terminal gets.
  ASSERT_GT(output_.size(), drawn);
  const std::string clear = kLinuxClear;
  ASSERT_GE(output_.size(), clear.size());
  EXPECT_EQ(output_.substr(output_.size() - clear.size()), clear);
  EXPECT_TRUE(ModesCooked());
}

TEST_F(TerminalEnd, ClearScreenOnExitClearsTheTerminalBehindTheAlternateScreen) {
  const std::vector<std::string> dump = EndDump(clearing_);
  ASSERT_EQ(dump.size(), 3u);  // two blank rows, then the exit message
  EXPECT_EQ(dump.back(), "Bye.");
  Start(clearing_, "xterm-256color");
  ASSERT_TRUE(WaitFor("Ready")) << output_;
  Type("\r");
  int status = Reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 31) << status << errorText_;
  const std::size_t left = output_.rfind(kXtermLeaveAlternate);
  ASSERT_NE(left, std::string::npos) << output_;
  // The clear comes after leaving the alternate screen: the shell's screen is cleared.
  ExpectScreenThenCursor(RowsAfterLastClear(output_.substr(left), kXtermClear), dump, output_);
  EXPECT_TRUE(ModesCooked());
}

TEST_F(TerminalEnd, RestoredScreenKeepsTheShellsOutputBehindTheAlternateScreen) {
  Start(restoring_, "xterm-256color");
  ASSERT_TRUE(WaitFor("Ready")) << output_;
  Type("\r");
  int status = Reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 31) << status << errorText_;
  const std::size_t left = output_.rfind(kXtermLeaveAlternate);
  ASSERT_NE(left, std::string::npos) << output_;
  const std::string after = output_.substr(left);
  // Nothing clears the shell's screen; the exit message follows it.
  EXPECT_EQ(after.find(kXtermClear), std::string::npos) << after;
  EXPECT_EQ(after.find("\x1b[2J"), std::string::npos) << after;
  std::string text = after.substr(after.find_last_of('\x1b') + 1);
  std::erase(text, '\r');
  EXPECT_NE(text.find("\n\nBye.\n\n"), std::string::npos) << after;
  EXPECT_TRUE(ModesCooked());
}

}  // namespace
}  // namespace qm
