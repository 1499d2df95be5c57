// Headless runs of the real quillmar binary on a bundled installer whose
// script branches on system values and logical tests and ends with an exit
// code that shows which branches it took.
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

class BranchingScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-sysvalues-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "drive_c");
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

  Outcome Run(const fs::path& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--drive", "C=" + (root_ / "drive_c").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunIn(dir, (dir / "SETUP.EXE").string(), args);
  }

  fs::path root_;
};

TEST_F(BranchingScript, EndsWithTheExitCodeItsTestsChose) {
  WriteFile(root_ / "drive_c" / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
  const fs::path dir = Bundled(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 1\r\n"
      "If VGA .AND. .NOT. OS2\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 10\r\n"
      "EndIf\r\n"
      "If FILEEXISTS C:\\AUTOEXEC.BAT .AND. DRIVEISPRESENT C\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 20\r\n"
      "EndIf\r\n"
      "If FILEEXISTS C:\\CONFIG.SYS\r\n"
      "[QUILLMARExitCode] := 0\r\n"
      "EndIf\r\n"
      "[String1] := DOSVERSION\r\n"
      "If [String1] = 6.20\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 100\r\n"
      "EndIf\r\n");
  const Outcome run = Run(dir);
  // 1 + 10 + 20 + 100 on the default machine (VGA, DOS 6.22).
  EXPECT_EQ(run.exitCode, 131) << run.out << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(BranchingScript, DriveClassesAndCommandLineWords) {
  const fs::path dir = Bundled(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 0\r\n"
      "If MEDIACLASSOF C = FIXED\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 1\r\n"
      "EndIf\r\n"
      "If MEDIACLASSOF C = FLOPPY144\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 100\r\n"
      "EndIf\r\n"
      "If DRIVECLASSOF C=FIXED .AND. .NOT. DRIVEISREMOVABLE C\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 2\r\n"
      "EndIf\r\n"
      "If COMMANDLINEPARAMETERWITH /d = /DIR=X\r\n"
      "[QUILLMARExitCode] := [QUILLMARExitCode] + 4\r\n"
      "EndIf\r\n");
  const Outcome run = Run(dir, {"A:", "/DIR=X"});
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(BranchingScript, AMissingDriveLetterIsReportedOnItsLine) {
  const fs::path dir = Bundled(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 9\r\n"
      "[String1] := FREESPACEONDRIVE\r\n"
      "[QUILLMARExitCode] := 3\r\n");
  const fs::path log = root_ / "screens.txt";
  const Outcome run = Run(dir, {"--keys", "Enter", "--screen-log", log.string()});
  EXPECT_EQ(run.exitCode, 9) << run.out << run.err;
  // The report is a window: its text is on the screen the run waited on.
  const std::string shown = ReadFile(log);
  EXPECT_NE(shown.find("On script line 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Error Code 2005"), std::string::npos) << shown;
}

}  // namespace
}  // namespace qm
