// Headless runs of the real quillmar binary on a bundled installer whose
// script branches on system values and logical tests and ends with an exit
// code that shows which branches it took.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundled_product_test.h"
#include "host_process.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::WriteFile;

// The directory drive_c becomes the machine's drive C, so files a test writes there are what the
// script's FILEEXISTS sees. Run puts the extra arguments behind the drive mapping.
class BranchingScript : public test_support::BundledProductTest {
 protected:
  void SetUp() override {
    BundledProductTest::SetUp();
    fs::create_directories(root_ / "drive_c");
  }

  Outcome Run(const fs::path& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--drive", "C=" + (root_ / "drive_c").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunIn(dir, (dir / "SETUP.EXE").string(), args);
  }
};

TEST_F(BranchingScript, EndsWithTheExitCodeItsTestsChose) {
  WriteFile(root_ / "drive_c" / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
  // The branches add different amounts, so the sum names the ones taken. CONFIG.SYS does not
  // exist; were its branch taken, the code would drop to 0 and end as 100 instead of 131.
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
  // Three right answers add 1, 2 and 4 for a code of 7, and taking C for a floppy would add 100.
  // MEDIACLASSOF is written with its parts as separate words, DRIVECLASSOF with C=FIXED as one.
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
  // The script asks for /d in lower case and has to find /DIR=X, although A: comes first.
  const Outcome run = Run(dir, {"A:", "/DIR=X"});
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(BranchingScript, AMissingDriveLetterIsReportedOnItsLine) {
  // FREESPACEONDRIVE lacks its drive letter on the third line, TestMode being the first. The run
  // ends there, so the code stays 9 and the assignment of 3 is not reached.
  const fs::path dir = Bundled(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 9\r\n"
      "[String1] := FREESPACEONDRIVE\r\n"
      "[QUILLMARExitCode] := 3\r\n");
  const fs::path log = root_ / "screens.txt";
  // Enter answers the error window, and the screen log keeps its text for the checks below.
  const Outcome run = Run(dir, {"--keys", "Enter", "--screen-log", log.string()});
  EXPECT_EQ(run.exitCode, 9) << run.out << run.err;
  // The report is a window: its text is on the screen the run waited on.
  const std::string shown = ReadFile(log);
  EXPECT_NE(shown.find("On script line 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Error Code 2005"), std::string::npos) << shown;
}

}  // namespace
}  // namespace qm
