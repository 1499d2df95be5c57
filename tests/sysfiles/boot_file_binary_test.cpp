// Headless runs of the real quillmar binary on boot files and text files:
// the edited files, their backups and the answers of the text-file queries
// are compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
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

// Bundles a setup script with the real program, runs it headless on host directories that act as
// drives, and compares the files left behind. SetUp makes the drive directories, a test fills them
// and calls Bundled for the directory to start from, and Run launches SETUP.EXE there. Input files
// have to be written before Run, since the program reads them while the script executes. Crlf
// builds DOS text in which the last line is terminated too.
std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

class BootFileBinary : public test_support::BundledProductTest {
 protected:
  void SetUp() override {
    // The base class goes first because root_, on which both drive paths are built, belongs to it.
    BundledProductTest::SetUp();
    fs::create_directories(C());
    fs::create_directories(D());
  }
  fs::path C() const { return root_ / "drive_c"; }
  fs::path D() const { return root_ / "drive_d"; }
  Outcome Run(const fs::path& dir, std::vector<std::string> extra) {
    // The screen log lies beside the drive directories, so it does not show up in the listings
    // that Names makes of them.
    std::vector<std::string> args = {"--headless", "--screen-log", (root_ / "screens.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunIn(dir, (dir / "SETUP.EXE").string(), args);
  }
  std::vector<std::string> Names(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BootFileBinary, EditsBackupsAndQueries) {
  WriteFile(C() / "AUTOEXEC.BAT", Crlf({"@ECHO OFF", "PATH=C:\\DOS", "SET TEMP=C:\\TEMP"}));
  // This name is taken already, so the backup has to move on to AUTOEXEC.02 and leave this file
  // alone.
  WriteFile(C() / "AUTOEXEC.01", "kept");
  // FILES rises from 20 to 30, and BUFFERS from 10 to 20 with its second number kept. The first
  // CD.SYS command skips the REM line and adds a line at the top; the second includes disabled
  // lines and rewrites both, so the result holds two equal lines.
  WriteFile(C() / "CONFIG.SYS", Crlf({"FILES = 20", "BUFFERS=10,0", "DEVICE=C:\\MOUSE.SYS", "REM DEVICE=C:\\CD.SYS",
                                      "SHELL=C:\\COMMAND.COM"}));
  // The script names this path, yet the edit is expected in C:\CONFIG.SYS and this file has to
  // stay as it is.
  WriteFile(D() / "X" / "CONFIG.SYS", "untouched\r\n");
  // Edited on Linux: LF line ends, the last line without one.
  WriteFile(C() / "APP" / "APP.INI", "[paths]\nbin=C:\\OLD\\BIN\n\n[options]\nlevel=1\nmode=old");
  // The path already holds C:\APP, so the edit changes nothing and no backup may appear.
  WriteFile(C() / "APP" / "SAME.TXT", "PATH=C:\\APP\r\n");
  // The 5000-character line is the seventh. The queries see only the six lines before it, so the
  // count is 6 and AFTER has no setting.
  WriteFile(C() / "DATA.TXT", "REM DEVICE=C:\\DOS\\HIMEM.SYS\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\nPATH=C:\\A\r\n"
                              "  PATH=C:\\INDENTED\r\nFILES = 40\r\nPATH=C:\\B\r\n" + std::string(5000, 'L') +
                              "\r\nAFTER=1\r\n");
  const fs::path dir = Bundled(Crlf({
      "ModifyAutoexecBat NoInquiry",
      "AddPathComponent C:\\APP At End",
      "AddPathComponent C:\\FIRST At Beginning",
      "AddPathComponent C:\\APP At End",
      "EndModifyAutoexecBat",
      "ModifyTextFile D:\\X\\CONFIG.SYS NoInquiry Quietly",
      "SetFilesToAtLeast 30",
      "SetBuffersToAtLeast 20",
      "AddOrChangeLineWith (DEVICE, MOUSE) \"DEVICE=C:\\MOUSE\\MOUSE.SYS\" At End",
      "AddOrChangeLineWith (DEVICE, CD.SYS) \"DEVICE=C:\\CD\\CD.SYS\" At Beginning",
      "AddOrChangeLineWith (DEVICE, CD.SYS) \"DEVICE=C:\\CD\\CD.SYS /D\" At End IncludeDisabled",
      "EndModifyTextFile",
      "ModifyTextFile C:\\APP\\APP.INI Quietly",
      "InSection [options]",
      "AddOrChangeLineWith (mode) \"mode=new\" At End",
      "InsertAtLine 1 first=1",
      "DeleteLine 2",
      "InSection []",
      "Replace C:\\OLD WITH C:\\NEW",
      "EndModifyTextFile",
      "ModifyTextFile C:\\APP\\SAME.TXT Quietly",
      "AddPathComponent C:\\APP At End",
      "EndModifyTextFile",
      "ModifyTextFile C:\\APP\\NEW.TXT Quietly",
      "InsertAtLine end created",
      "EndModifyTextFile",
      "ExamineTextFile C:\\DATA.TXT",
      "[String1] := LineWith (DEVICE, HIMEM)",
      "[String2] := LineWith (DEVICE, HIMEM) IncludeDisabled",
      "[String3] := SettingFor FILES",
      "[String4] := PathLineNumber",
      "[String5] := TextLineCount",
      "[String6] := SettingFor AFTER",
      "AppendFile C:\\ANSWERS.TXT",
      "[String1]|[String2]|[String3]|[String4]|[String5]|[String6]|",
      "EndAppendFile",
      "[QUILLMARExitCode] := 0",
  }));
  const Outcome run = Run(dir, {"--drive", "C=" + C().string(), "--drive", "D=" + D().string(), "--keys", "Enter"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err << ReadFile(root_ / "screens.txt");
  // C:\APP is added twice but appears once, because a component already present is not repeated.
  EXPECT_EQ(ReadFile(C() / "AUTOEXEC.BAT"), Crlf({"@ECHO OFF", "PATH=C:\\FIRST;C:\\DOS;C:\\APP", "SET TEMP=C:\\TEMP"}));
  EXPECT_EQ(ReadFile(C() / "AUTOEXEC.02"), Crlf({"@ECHO OFF", "PATH=C:\\DOS", "SET TEMP=C:\\TEMP"}));
  EXPECT_EQ(ReadFile(C() / "AUTOEXEC.01"), "kept");
  // Without IncludeDisabled the REM line is no match and a line is added;
  // with it, both lines are.
  EXPECT_EQ(ReadFile(C() / "CONFIG.SYS"), Crlf({"DEVICE=C:\\CD\\CD.SYS /D", "FILES=30", "BUFFERS=20,0",
                                                "DEVICE=C:\\MOUSE\\MOUSE.SYS", "DEVICE=C:\\CD\\CD.SYS /D",
                                                "SHELL=C:\\COMMAND.COM"}));
  // The backup shows the file as it was before the whole block, not between its commands.
  EXPECT_EQ(ReadFile(C() / "CONFIG.01"), Crlf({"FILES = 20", "BUFFERS=10,0", "DEVICE=C:\\MOUSE.SYS",
                                               "REM DEVICE=C:\\CD.SYS", "SHELL=C:\\COMMAND.COM"}));
  EXPECT_EQ(ReadFile(D() / "X" / "CONFIG.SYS"), "untouched\r\n");
  EXPECT_EQ(ReadFile(C() / "APP" / "APP.INI"), "[paths]\nbin=C:\\NEW\\BIN\n\n[options]\nfirst=1\nmode=new");
  EXPECT_EQ(ReadFile(C() / "APP" / "APP.01"), "[paths]\nbin=C:\\OLD\\BIN\n\n[options]\nlevel=1\nmode=old");
  EXPECT_EQ(ReadFile(C() / "APP" / "NEW.TXT"), "created\r\n");
  // NEW.TXT did not exist before, so it has no backup either.
  EXPECT_EQ(Names(C() / "APP"), (std::vector<std::string>{"APP.01", "APP.INI", "NEW.TXT", "SAME.TXT"}));
  EXPECT_EQ(ReadFile(C() / "ANSWERS.TXT"),
            "DEVICE=C:\\DOS\\HIMEM.SYS|REM DEVICE=C:\\DOS\\HIMEM.SYS|40|6|6||\r\n");
}

TEST_F(BootFileBinary, AFullDiskDuringWriteBackLeavesTheOldFile) {
  const std::string autoexec = Crlf({"@ECHO OFF", "PATH=C:\\DOS"});
  WriteFile(C() / "AUTOEXEC.BAT", autoexec);
  // The filler and the 24 bytes of AUTOEXEC.BAT leave 5512 of the 65536 bytes free. The 30 added
  // lines take 306 bytes each, 9180 together, so the new file cannot fit.
  WriteFile(C() / "FILLER.DAT", std::string(60000, 'f'));
  WriteFile(root_ / "machine.toml", "[[drive]]\nletter = \"C\"\npath = \"" + C().string() +
                                        "\"\ncapacity = 65536\n");
  std::string script = "ModifyAutoexecBat NoInquiry\r\n";
  // Each line repeats a different character, ending with '~' for i = 29. That is the last
  // printable ASCII character, so a higher count would need another scheme.
  for (int i = 0; i < 30; ++i) script += "InsertAtLine end REM " + std::string(300, static_cast<char>('a' + i)) + "\r\n";
  script += "EndModifyAutoexecBat\r\n[QUILLMARExitCode] := 5\r\n";
  const fs::path dir = Bundled(script);
  const Outcome run = Run(dir, {"--machine", (root_ / "machine.toml").string(), "--keys", "Y"});
  const std::string screens = ReadFile(root_ / "screens.txt");
  // Exit code 5 is set after the edit block, so it shows that the script went on after the failed
  // write.
  EXPECT_EQ(run.exitCode, 5) << run.out << run.err << screens;
  EXPECT_EQ(ReadFile(C() / "AUTOEXEC.BAT"), autoexec);
  // Neither a backup nor a partly written file may remain.
  EXPECT_EQ(Names(C()), (std::vector<std::string>{"AUTOEXEC.BAT", "FILLER.DAT"}));
  EXPECT_NE(screens.find("writing a file"), std::string::npos) << screens;
}

}  // namespace
}  // namespace qm
