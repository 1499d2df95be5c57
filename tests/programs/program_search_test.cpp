// Finding the program a script names, and what kind of file it is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exec/program_kind.h"
#include "exec/program_search.h"
#include "machine/dos_attributes.h"
#include "machine/test_machine.h"

namespace qm {
namespace {

// These tests look up program names on a machine with drives C: and D:, then sort the files found
// into host executables, DOS programs and batch files. SetUp lays out the files before each test,
// with names chosen so that a wrong search order would return a different path. Find passes a name
// and a PATH to FindProgram, and no program is started.
class ProgramSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineOptions options;
    options.drives = {TestDriveSpec{'C'}, TestDriveSpec{'D'}};
    machine_.emplace(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    // The content is a plain "x" because the search goes by name. SETUP exists as .COM and .EXE in
    // TOOLS but only as .EXE in the root, which shows which rule picked the file.
    for (const char* file : {"TOOLS/SETUP.COM", "TOOLS/SETUP.EXE", "TOOLS/ONLY.EXE", "DOS/EDIT.COM", "SETUP.EXE",
                             "NOTES/READ.ME", "TOOLS/HIDDEN.COM"}) {
      ASSERT_TRUE(machine_->WriteHostFile('C', file, "x"));
    }
    ASSERT_TRUE(machine_->WriteHostFile('D', "BIN/TOOL.EXE", "x"));
    // A directory with a program's extension: without it the DIR row would only test a missing
    // name.
    std::filesystem::create_directories(machine_->DrivePath('C') / "DIR.COM");
    ASSERT_EQ(Files().SetAttributes("C:\\TOOLS\\HIDDEN.COM", kDosAttrHidden | kDosAttrSystem), DosError::kNone);
  }
  DosFileSystem& Files() { return machine_->Get().Files(); }
  // The default PATH spans two drives and has one entry with a closing backslash and one without,
  // so both forms must join correctly with the name.
  std::optional<std::string> Find(const char* name, const char* path = "C:\\DOS;D:\\BIN\\") {
    return FindProgram(Files(), name, path);
  }
  std::optional<TestMachine> machine_;
};

TEST_F(ProgramSearch, ExtensionsComeInDosOrderAndPathOnlyForBareNames) {
  struct Case {
    const char* name;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"C:\\TOOLS\\SETUP", "C:\\TOOLS\\SETUP.COM"},      // .COM before .EXE
      {"C:\\TOOLS\\ONLY", "C:\\TOOLS\\ONLY.EXE"},
      {"c:\\tools\\setup.exe", "C:\\TOOLS\\SETUP.EXE"},  // an extension: that file
      {"C:\\TOOLS\\HIDDEN", "C:\\TOOLS\\HIDDEN.COM"},    // hidden and system files count
      {"SETUP", "C:\\SETUP.EXE"},                        // the current directory first
      {"EDIT", "C:\\DOS\\EDIT.COM"},                     // then the PATH in order
      {"TOOL", "D:\\BIN\\TOOL.EXE"},
      {"BIN\\TOOL", std::nullopt},                       // a directory in the name: no PATH
      {"D:TOOL", std::nullopt},
      {"C:\\NOTES\\READ.ME", "C:\\NOTES\\READ.ME"},
      {"C:\\NOTES\\READ", std::nullopt},
      {"DIR", std::nullopt},                             // a directory is no program
      {"SET*", std::nullopt},
      {"MISSING", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.name), c.found) << c.name;
  EXPECT_EQ(Find("EDIT", ""), std::nullopt);
  // The blank entry and the one on the absent drive E: are passed over, and the search goes on to
  // D:\BIN.
  EXPECT_EQ(Find("TOOL", "  ;E:\\NONE;D:\\BIN"), "D:\\BIN\\TOOL.EXE");
}

TEST_F(ProgramSearch, HostExecutablesAreToldFromDosPrograms) {
  // The literal is split after \x7F because E is a hex digit and would otherwise become part of
  // the escape.
  ASSERT_TRUE(machine_->WriteHostFile('C', "X/ELF.EXE", std::string("\x7F" "ELF\x02\x01", 6)));
  ASSERT_TRUE(machine_->WriteHostFile('C', "X/RUN.COM", "#!/bin/sh\necho hi\n"));
  ASSERT_TRUE(machine_->WriteHostFile('C', "X/GOOD.EXE", "MZ\x90\x00"));
  // A .COM file has no signature, so these bare instructions must count as a DOS program.
  ASSERT_TRUE(machine_->WriteHostFile('C', "X/TINY.COM", "\xB8\x03\x4C\xCD\x21"));
  // The extension wins over the content here: the same "#!" that makes RUN.COM a host executable
  // leaves a .BAT file a batch file.
  ASSERT_TRUE(machine_->WriteHostFile('C', "X/GO.BAT", "#!not a host script\r\n"));
  EXPECT_EQ(KindOfProgram(Files(), "C:\\X\\ELF.EXE"), ProgramKind::kHostExecutable);
  EXPECT_EQ(KindOfProgram(Files(), "C:\\X\\RUN.COM"), ProgramKind::kHostExecutable);
  EXPECT_EQ(KindOfProgram(Files(), "C:\\X\\GOOD.EXE"), ProgramKind::kDosProgram);
  EXPECT_EQ(KindOfProgram(Files(), "C:\\X\\TINY.COM"), ProgramKind::kDosProgram);
  EXPECT_EQ(KindOfProgram(Files(), "C:\\X\\GO.BAT"), ProgramKind::kBatchFile);
}

}  // namespace
}  // namespace qm
