// A headless run of the real quillmar binary on a bundled installer whose
// script loops, branches, calls a procedure and executes a further script;
// the exit code it ends with proves the path it took.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

Outcome RunIn(const fs::path& directory, const std::string& program, const std::vector<std::string>& args) {
  const fs::path outFile = directory / ".stdout";
  const fs::path errFile = directory / ".stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  outcome.out = ReadAll(outFile);
  outcome.err = ReadAll(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return outcome;
}

class ControlFlowBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-flow-XXXXXX").string();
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
    WriteAll(root_ / "install.inf", script);
    const Outcome made =
        RunIn(root_, QUILLMAR_MAKE_PATH,
              {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM", "--script",
               (root_ / "install.inf").string(), "-o", (dir / "SETUP.EXE").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    fs::permissions(dir / "SETUP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    return dir;
  }

  fs::path root_;
};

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
  WriteAll(root_ / "c" / "PARTS" / "MORE.INF", "IncrementNumber [Number2]\r\n");
  const Outcome run =
      RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--drive", "C=" + (root_ / "c").string()});
  EXPECT_EQ(run.exitCode, 42) << run.out << run.err;
}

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
