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

// True once the process ignores SIGINT (its start-up has switched the break
// keys off), read from the SigIgn mask of /proc/<pid>/status; false after 10 s.
bool WaitUntilInterruptIgnored(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  for (int attempt = 0; attempt < 2000; ++attempt) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("SigIgn:", 0) != 0) continue;
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      if ((mask & (1ull << (SIGINT - 1))) != 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Starts the installer in `directory` (A: there, C: below it) on a headless
// screen with real time, sends `signals` once its start-up has switched the
// break keys off (its script then waits 1.5 s), and waits for its end.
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
  EXPECT_TRUE(WaitUntilInterruptIgnored(pid));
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
