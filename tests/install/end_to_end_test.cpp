// Headless runs of the real quillmar binary: a folder packed with
// quillmar-make comes back byte for byte with its dates, and a replacement
// question answered by the key script.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"
#include "install_test_support.h"
#include "temp_folder.h"

namespace qm::install_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::WriteFile;

// Builds a file time from local calendar values. The tm fields count years from 1900 and months
// from 0, so March 1994 becomes 94 and 2. With tm_isdst at -1, mktime itself works out whether
// daylight saving time applied on that day, and a summer date is not shifted by an hour.
fs::file_time_type LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

// Each test gets a folder of its own with two subfolders that play the drives: product is A:,
// where SETUP.EXE starts, and drive_c is C:, where the files arrive. A test builds a library,
// bundles it with a script, runs the result and then looks at drive_c from the host.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // root_.
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    fs::create_directories(root_ / "drive_c");
    fs::create_directories(root_ / "product");
  }
  // SETUP.EXE in root/product: quillmar with the English module, the
  // script and the library appended.
  void Bundle(const std::string& script, const fs::path& library) {
    // The library has to be built before this call, since the bundle command takes it as an input
    // file. SETUP.EXE is written into the folder that RunSetup mounts as A:.
    WriteFile(root_ / "setup.inf", script);
    const Outcome made = RunIn(root_, QUILLMAR_MAKE_PATH,
                               {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM",
                                "--script", (root_ / "setup.inf").string(), "--library", library.string(), "-o",
                                (root_ / "product" / "SETUP.EXE").string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  }
  Outcome RunSetup(std::vector<std::string> extra = {}) {
    // The drives come first and the extra arguments of the test follow them. The program runs with
    // the product folder as its working directory.
    std::vector<std::string> args = {"--headless", "--drive", "A=" + (root_ / "product").string(), "--drive",
                                     "C=" + (root_ / "drive_c").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunIn(root_ / "product", (root_ / "product" / "SETUP.EXE").string(), args);
  }

  test_support::TempFolder temp_{"qm-install"};
  fs::path root_;
};

TEST_F(EndToEnd, AFolderPackedWithQuillmarMakeComesBackWithItsDates) {
  struct SourceFile {
    std::string name;
    std::string bytes;
    fs::file_time_type time;
  };
  // The sizes run from an empty file over 7 bytes to 70000. The seconds are all even because a DOS
  // time stamp counts in steps of two seconds; an odd second could not come back unchanged.
  const std::vector<SourceFile> sources = {
      {"README.TXT", Prose(20000, 'r'), LocalTime(1994, 3, 15, 12, 30, 0)},
      {"PROGRAM.EXE", Noise(70000, 11), LocalTime(1996, 11, 2, 23, 59, 58)},
      {"EMPTY.DAT", "", LocalTime(2001, 1, 1, 0, 0, 0)},
      {"SMALL.BIN", Noise(7, 12), LocalTime(1989, 6, 30, 6, 7, 8)},
  };
  for (const SourceFile& file : sources) {
    WriteFile(root_ / "source" / "files" / file.name, file.bytes);
    // The date is set after the contents, as writing the file would stamp it with the present
    // time.
    fs::last_write_time(root_ / "source" / "files" / file.name, file.time);
  }
  // One pattern takes in all four files, and the library name ROUND gives the output file its
  // name, ROUND.PVL.
  WriteFile(root_ / "source" / "manifest.toml",
            "[library]\nname = \"ROUND\"\ntitle = \"Round Trip\"\nversion = \"1.0\"\n\n"
            "[[member]]\nsource = \"files/*\"\n");
  const Outcome built =
      RunIn(root_, QUILLMAR_MAKE_PATH,
            {"build-library", (root_ / "source" / "manifest.toml").string(), "-o", (root_ / "out").string()});
  ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
  Bundle(Lines({"[InstallationDirectory] := C:\\ROUND", "QueAllFiles", "GetQuedFiles", "[QUILLMARExitCode] := 7"}),
         root_ / "out" / "ROUND.PVL");

  const Outcome run = RunSetup();
  // The script sets 7 in its last statement, so this code also shows that the run got to the end.
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "drive_c" / "ROUND")) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"EMPTY.DAT", "PROGRAM.EXE", "README.TXT", "SMALL.BIN"}));
  for (const SourceFile& file : sources) {
    const fs::path installed = root_ / "drive_c" / "ROUND" / file.name;
    EXPECT_EQ(ReadFile(installed), file.bytes) << file.name;
    std::error_code code;
    // With an error code argument a missing file gives the smallest file time instead of an
    // exception, so it is reported as a mismatch and the loop goes on to the other files.
    EXPECT_EQ(fs::last_write_time(installed, code), file.time) << file.name;
  }
}

TEST_F(EndToEnd, TheKeyScriptAnswersTheReplacementQuestion) {
  WriteFile(root_ / "source" / "files" / "A.TXT", "new a");
  WriteFile(root_ / "source" / "files" / "B.TXT", "new b");
  WriteFile(root_ / "source" / "manifest.toml",
            "[library]\nname = \"TWO\"\ntitle = \"Two\"\n\n[[member]]\nsource = \"files/*.TXT\"\n");
  ASSERT_EQ(RunIn(root_, QUILLMAR_MAKE_PATH,
                  {"build-library", (root_ / "source" / "manifest.toml").string(), "-o", (root_ / "out").string()})
                .exitCode,
            0);
  WriteFile(root_ / "drive_c" / "APP" / "A.TXT", "old a");
  WriteFile(root_ / "drive_c" / "APP" / "B.TXT", "old b");
  // QUESIZE is read before the copy, while both members are still in the queue. Two members count
  // 4096 bytes, and 4096 / 1024 gives the exit code 4.
  Bundle(Lines({"[InstallationDirectory] := C:\\APP", "Logging on", "QueAllFiles", "[Number1] := QUESIZE",
                "GetQuedFiles", "[QUILLMARExitCode] := [Number1] / 1024"}),
         root_ / "out" / "TWO.PVL");
  const fs::path log = root_ / "screens.txt";
  // The keys are used in the order of the questions: N keeps the old A.TXT, Y replaces B.TXT.
  const Outcome run = RunSetup({"--keys", "N Y", "--screen-log", log.string()});
  EXPECT_EQ(run.exitCode, 4) << run.out << run.err;  // two members of 2048 bytes each
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(root_ / "drive_c" / "APP" / "A.TXT"), "old a");
  EXPECT_EQ(ReadFile(root_ / "drive_c" / "APP" / "B.TXT"), "new b");
  EXPECT_TRUE(testing::ShownInOrder(ReadFile(log), "File C:\\APP\\A.TXT is already present.\n"
                                                   "File C:\\APP\\B.TXT is already present."))
      << ReadFile(log);
  const std::string logged = ReadFile(root_ / "drive_c" / "APP" / "LOGFILE");
  EXPECT_EQ(logged.substr(0, 26), "==========\r\nC:\\APP\\B.TXT\r\n") << logged;
  // The member that was refused must not be logged as installed.
  EXPECT_EQ(logged.find("A.TXT"), std::string::npos);
}

// The drive and directory questions, answered from the key script, then the
// file statements and a plain copy on the chosen directory.
TEST_F(EndToEnd, TheUserChoosesTheTargetAndTheScriptWorksOnIt) {
  WriteFile(root_ / "source" / "files" / "APP.EXE", "app");
  WriteFile(root_ / "source" / "manifest.toml",
            "[library]\nname = \"ONE\"\ntitle = \"One\"\n\n[[member]]\nsource = \"files/*\"\n");
  ASSERT_EQ(RunIn(root_, QUILLMAR_MAKE_PATH,
                  {"build-library", (root_ / "source" / "manifest.toml").string(), "-o", (root_ / "out").string()})
                .exitCode,
            0);
  WriteFile(root_ / "product" / "EXTRA" / "NOTE.TXT", "note");
  // The statements build on one another: CopyFiles fills DOCS below the chosen directory from
  // A:\EXTRA, which is the folder written above, and RenameFile then works on the copied NOTE.TXT.
  // EMPTY is made and removed again.
  Bundle(Lines({"ClearScreen", "DetermineInstallationDrive RequireFixed AllowSingleSelection",
                "DetermineInstallationDirectory C:\\GAMES\\ONE", "QueAllFiles", "GetQuedFiles",
                "CopyFiles from A:\\EXTRA to [InstallationDirectory]\\DOCS quietly", "*.TXT", "EndCopyFiles",
                "RenameFile [InstallationDirectory]\\DOCS\\NOTE.TXT TO README.TXT",
                "CreateDirectoryIfNecessary [InstallationDirectory]\\EMPTY", "DeleteDirectory [InstallationDirectory]\\EMPTY",
                "[QUILLMARExitCode] := 9"}),
         root_ / "out" / "ONE.PVL");
  const fs::path log = root_ / "screens.txt";
  // Enter takes C: in the one-entry menu and the proposed directory.
  const Outcome run = RunSetup({"--keys", "Enter Enter", "--screen-log", log.string()});
  // The screens are added to the failure text because a wrong answer to one of the two questions
  // changes everything after it.
  EXPECT_EQ(run.exitCode, 9) << run.out << run.err << ReadFile(log);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(root_ / "drive_c" / "GAMES" / "ONE" / "APP.EXE"), "app");
  EXPECT_EQ(ReadFile(root_ / "drive_c" / "GAMES" / "ONE" / "DOCS" / "README.TXT"), "note");
  EXPECT_FALSE(fs::exists(root_ / "drive_c" / "GAMES" / "ONE" / "DOCS" / "NOTE.TXT"));
  // This would also hold if EMPTY had never been made; the exit code 9 from the last statement
  // shows that the script got past both directory statements.
  EXPECT_FALSE(fs::exists(root_ / "drive_c" / "GAMES" / "ONE" / "EMPTY"));
  EXPECT_TRUE(testing::ShownInOrder(ReadFile(log), "SELECT A DRIVE FOR INSTALLATION\n"
                                                   "PLEASE CHOOSE YOUR INSTALLATION DIRECTORY"))
      << ReadFile(log);
}

}  // namespace
}  // namespace qm::install_test
