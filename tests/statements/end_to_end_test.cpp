// Headless runs of the real quillmar binary on a bundled installer whose
// script computes with the value statements and ends with the exit code it
// computed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Outcome RunIn(const fs::path& directory, const std::string& program, const std::vector<std::string>& args) {
  const fs::path outFile = directory / ".stdout";
  const fs::path errFile = directory / ".stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.out = ReadFile(outFile);
  outcome.err = ReadFile(errFile);
  return outcome;
}

class ComputingScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-statements-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The installer bundled with the English module and the script.
  fs::path Bundled(const std::string& script) {
    const fs::path dir = root_ / "product";
    fs::create_directories(dir);
    WriteFile(root_ / "setup.inf", script);
    const Outcome made = RunIn(root_, QUILLMAR_MAKE_PATH,
                               {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM",
                                "--script", (root_ / "setup.inf").string(), "-o", (dir / "SETUP.EXE").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    fs::permissions(dir / "SETUP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    return dir;
  }

  fs::path root_;
};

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
