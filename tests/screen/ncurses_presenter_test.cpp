// The terminal presenter in a pseudo-terminal: a child process runs it against
// a real terminal description, the test types escape sequences into the
// terminal and reads back the BIOS codes the child received, and checks that
// the terminal modes come back after Finish and after a fatal signal.
#include "machine/ncurses_presenter.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/run_end.h"

namespace qm {
namespace {

// The child: shows a screen, reports "ready", reads keys up to Esc and writes
// each code as four hex digits and a blank to the report pipe, then "restored"
// when the terminal is back in its cooked modes after Finish.
[[noreturn]] void RunChild(int report, bool readKeys) {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("ESCDELAY");
  std::string error;
  std::unique_ptr<Presenter> presenter = MakeNcursesPresenter(error);
  if (!presenter) {
    dprintf(report, "error %s\n", error.c_str());
    _exit(2);
  }
  VideoMemory video;
  video.At(0, 0) = {0xC9, 0x1F};
  ++video.generation;
  try {
    presenter->Show(video);
    dprintf(report, "ready\n");
    if (!readKeys) {
      pause();  // the parent sends a signal
      _exit(4);
    }
    std::uint16_t code = 0;
    while (code != key::kEsc) {
      code = presenter->ReadKey(video);
      dprintf(report, "%04X ", code);
    }
    presenter->Finish(video, 0);
  } catch (const RunEnd&) {
    _exit(3);
  }
  termios modes{};
  tcgetattr(STDIN_FILENO, &modes);
  bool cooked = (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_lflag & ISIG);
  dprintf(report, "%s\n", cooked ? "restored" : "still raw");
  _exit(0);
}

class PseudoTerminal : public testing::Test {
 protected:
  void Start(bool readKeys, unsigned short rows = 30, unsigned short columns = 100) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(pipeFds[0]);
      RunChild(pipeFds[1], readKeys);
    }
    close(pipeFds[1]);
    report_ = pipeFds[0];
    ASSERT_TRUE(WaitFor("ready\n")) << report_text_;
  }

  void TearDown() override {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (report_ >= 0) close(report_);
  }

  // Drains the terminal output and collects the report until it holds the text.
  bool WaitFor(const std::string& text, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (report_text_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(50);
    }
    return true;
  }

  // Drains the terminal until its output holds the text, or ten seconds of
  // real time have passed (a loaded machine draws slowly).
  void PumpUntilShown(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (screen_output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) Pump(50);
  }

  void Pump(int timeoutMs) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    char buffer[4096];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) screen_output_.append(buffer, static_cast<std::size_t>(n));
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(report_, buffer, sizeof buffer);
      if (n > 0) report_text_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Long enough that the next key is not taken for part of this one.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < until) Pump(20);
  }

  // Waits up to ten seconds of real time (a loaded machine is slow to run
  // the child's handlers), draining the terminal meanwhile.
  int Reap() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) Pump(50);
    reaped_ = true;
    return status;
  }

  pid_t child_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  int report_ = -1;
  std::string report_text_;
  std::string screen_output_;
};

TEST_F(PseudoTerminal, KeysArriveAsBiosCodesAndTheTerminalComesBack) {
  Start(true);
  const std::vector<std::string> typed = {
      "\x1b[A",   // Up, the cursor-mode form
      "\x1bOB",   // Down, the application-mode form
      "\x03",     // Ctrl-C: a key, not an interrupt
      "\x18",     // Ctrl-X
      "\x7f",     // Backspace as DEL
      "\x08",     // Backspace as ^H
      "\r",       // Enter
      "\n",       // Ctrl-Enter as LF
      "\x1b[1~",  // Home
      "\x1bOP",   // F1
      "\x1b[21~", // F10
      "\xc3\xa9", // é
      "\x1bx",    // Alt-X
      "\x1b",     // Esc alone
  };
  for (const std::string& bytes : typed) Type(bytes);
  ASSERT_TRUE(WaitFor("\n")) << report_text_;
  EXPECT_EQ(report_text_,
            "ready\n4800 5000 0003 0018 0008 0008 000D 000A 4700 3B00 4400 0082 2D00 001B restored\n");
  int status = Reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The cell was drawn as its glyph, never through the alternate character set.
  EXPECT_NE(screen_output_.find("\xe2\x95\x94"), std::string::npos);  // U+2554
  EXPECT_EQ(screen_output_.find("\x1b(0"), std::string::npos);
}

TEST_F(PseudoTerminal, SmallTerminalShowsANoticeUntilItGrows) {
  Start(true, 20, 60);
  PumpUntilShown("Please enlarge");
  EXPECT_NE(screen_output_.find("this one is 60 x 20"), std::string::npos);
  EXPECT_EQ(screen_output_.find("\xe2\x95\x94"), std::string::npos);  // no cells drawn yet
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);  // the terminal's processes get SIGWINCH
  PumpUntilShown("\xe2\x95\x94");
  EXPECT_NE(screen_output_.find("\xe2\x95\x94"), std::string::npos);
  Type("\x1b");
  ASSERT_TRUE(WaitFor("restored\n")) << report_text_;
  EXPECT_EQ(report_text_, "ready\n001B restored\n");
}

TEST_F(PseudoTerminal, KeysTypedWhileTheTerminalIsTooSmallAreRefusedWithABeep) {
  Start(true, 20, 70);
  PumpUntilShown("Please enlarge");
  ASSERT_NE(screen_output_.find("one is 70 x 20"), std::string::npos);
  const std::size_t noticeEnd = screen_output_.size();
  Type("\x1b[B");  // Down
  Type("\r");      // Enter
  Type("x");
  EXPECT_EQ(report_text_, "ready\n");  // nothing reached the installer
  EXPECT_NE(screen_output_.find('\a', noticeEnd), std::string::npos);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  PumpUntilShown("\xe2\x95\x94");
  ASSERT_NE(screen_output_.find("\xe2\x95\x94"), std::string::npos);
  // Neither held for later: the first key after the screen is back is the first one read.
  Type("\x1b");
  ASSERT_TRUE(WaitFor("restored\n")) << report_text_;
  EXPECT_EQ(report_text_, "ready\n001B restored\n");
}

TEST_F(PseudoTerminal, TerminationSignalRestoresTheTerminalAndEndsTheProcess) {
  Start(false);
  termios during{};
  ASSERT_EQ(tcgetattr(master_, &during), 0);
  EXPECT_FALSE(during.c_lflag & ICANON);  // raw while the presenter runs
  kill(child_, SIGTERM);
  int status = Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(master_, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ISIG);
}

TEST_F(PseudoTerminal, CrashSignalRestoresTheTerminalAndIsReRaised) {
  Start(false);
  kill(child_, SIGSEGV);
  int status = Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(master_, &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

}  // namespace
}  // namespace qm
