// Ctrl-C from the terminal during a run: the installer started as a host
// process is sent SIGINT and SIGQUIT while its script waits, and still ends
// the way its script does.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../spine/spine_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct ChildEnd {
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
};

// Starts the installer in `directory` (A: there, C: below it) on a headless
// screen with real time, sends `signals` a little after it started, waits.
ChildEnd RunAndSignal(const fs::path& directory, std::initializer_list<int> signals) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::setenv("HOME", directory.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(QUILLMAR_PATH, QUILLMAR_PATH, "--headless", "--real-time", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  for (int signalNumber : signals) ::kill(pid, signalNumber);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildEnd end;
  end.exited = WIFEXITED(status);
  if (end.exited) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

class RunSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-critical-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::ofstream out(root_ / "SETUP.EXE", std::ios::binary);
    out << testing::InstallerFile(testing::EnglishModule(), "Delay 1500\r\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(RunSignalsTest, InterruptAndQuitDoNotEndTheRun) {
  ChildEnd end = RunAndSignal(root_, {SIGINT, SIGQUIT, SIGINT});
  EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
  EXPECT_EQ(end.exitCode, 31);  // the untouched ExitCode: the script ran to its end
}

TEST_F(RunSignalsTest, TerminateStillEndsIt) {
  ChildEnd end = RunAndSignal(root_, {SIGTERM});
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGTERM);
}

}  // namespace
}  // namespace qm
