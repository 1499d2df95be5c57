// The boot-file statements through whole runs on a test machine: backups and
// their names, the notices, the modify question, example files, the
// boot drive's files, write-back failures, RejectActiveDevices, the
// MODIFIED tests and the text-file queries of assignments.
#include <gtest/gtest.h>

#include "../install/install_test_support.h"

namespace qm::install_test {
namespace {

// Keys replaces the machine SetUp made with one that has the given key presses and drives, so the
// tests call it before Put. A Beep that runs adds one entry to seen_ with the probes' values at
// that moment.
class BootFileRun : public InstallRun {
 protected:
  void SetUp() override { Machine(keys_); }
  void Keys(std::string keys, std::vector<TestDriveSpec> drives = {TestDriveSpec{'A', DriveKind::kFloppy},
                                                                  TestDriveSpec{'C'}}) {
    Machine(std::move(keys), std::move(drives));
  }
  std::string keys_;
};

// AUTOEXEC.01 is taken, so the backup becomes AUTOEXEC.02 and the older one keeps its bytes. The
// first Beep runs before the block, so BACKUPNAMEFOR has to work out the coming name before that
// file exists.
TEST_F(BootFileRun, SequentialBackupTakesTheNextFreeNumberAndTellsSo) {
  Keys("Enter");
  Put('C', "AUTOEXEC.BAT", "PATH=C:\\DOS\r\n");
  Put('C', "AUTOEXEC.01", "older backup");
  probes_ = {"BACKUPNAMEFOR C:\\AUTOEXEC.BAT"};
  RunLines({"Beep", "ModifyAutoexecBat NoInquiry", "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat",
            "If AUTOEXECBATMODIFIED .AND. BOOTFILESMODIFIED", "Beep", "EndIf"});
  EXPECT_EQ(HostText('C', "AUTOEXEC.BAT"), "PATH=C:\\DOS;C:\\APP\r\n");
  EXPECT_EQ(HostText('C', "AUTOEXEC.02"), "PATH=C:\\DOS\r\n");
  EXPECT_EQ(HostText('C', "AUTOEXEC.01"), "older backup");
  ASSERT_EQ(seen_.size(), 2u) << Screens();
  EXPECT_EQ(seen_[0][0], "C:\\AUTOEXEC.02");
  EXPECT_TRUE(Shown("We saved a backup copy of\nC:\\AUTOEXEC.BAT\nas\nC:\\AUTOEXEC.02.\nPress A Key To Continue..."))
      << Screens();
  // The notice carries its own press-a-key line, and no second one.
  EXPECT_FALSE(Shown("We saved a backup copy of\nPress a key to continue.")) << Screens();
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The first block asks for 30 files and 20 buffers, which 40 and 30 already satisfy, so its If
// fails. The second raises FILES to 50, and CONFIG.BAK then holds the file as it was just before,
// with FILES=40.
TEST_F(BootFileRun, BakModeReplacesTheOldBakAndABlockWithoutChangesLeavesNoBackup) {
  Put('C', "CONFIG.SYS", "FILES=40\r\nBUFFERS=30\r\n");
  Put('C', "CONFIG.BAK", "old bak");
  RunLines({"SetBackupModeTo bak", "ModifyConfigSys NoInquiry Quietly", "SetFilesToAtLeast 30",
            "SetBuffersToAtLeast 20", "EndModifyConfigSys", "If CONFIGSYSMODIFIED", "Beep", "EndIf",
            "ModifyConfigSys NoInquiry Quietly", "SetFilesToAtLeast 50", "EndModifyConfigSys",
            "If CONFIGSYSMODIFIED", "Beep", "EndIf"});
  EXPECT_EQ(HostText('C', "CONFIG.SYS"), "FILES=50\r\nBUFFERS=30\r\n");
  EXPECT_EQ(HostText('C', "CONFIG.BAK"), "FILES=40\r\nBUFFERS=30\r\n");
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_FALSE(Shown("We modified")) << Screens();

  Put('C', "AUTOEXEC.BAT", "PATH=C:\\APP\r\n");
  RunLines({"ModifyAutoexecBat NoInquiry", "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat"});
  // The full listing catches a backup under whatever name, numbered or BAK, for a PATH line that
  // already held C:\APP.
  EXPECT_EQ(HostNames('C', ""), (std::vector<std::string>{"AUTOEXEC.BAT", "CONFIG.BAK", "CONFIG.SYS", "PRODUCT"}));
}

// The directory in front of a boot file name is ignored: D:\X\CONFIG.SYS is named, yet C's file
// goes from 10 to 30 and D's stays at 10.
TEST_F(BootFileRun, ModifyTextFileOfABootFileNameEditsTheBootDrivesFile) {
  Keys("", {TestDriveSpec{'C'}, TestDriveSpec{'D'}});
  Put('C', "CONFIG.SYS", "FILES=10\r\n");
  Put('D', "X/CONFIG.SYS", "FILES=10\r\n");
  RunLines({"ModifyTextFile D:\\X\\CONFIG.SYS NoInquiry Quietly NoBackup", "SetFilesToAtLeast 30", "EndModifyTextFile"});
  EXPECT_EQ(HostText('C', "CONFIG.SYS"), "FILES=30\r\n");
  EXPECT_EQ(HostText('D', "X/CONFIG.SYS"), "FILES=10\r\n");
  EXPECT_FALSE(HostExists('C', "CONFIG.01"));
}

// DeleteLine on a missing file does not create it, so NONE.INI never appears, while the insert
// brings NEW.INI into being. The third block finds OLD.INI through doubled backslashes and lower
// case.
TEST_F(BootFileRun, APlainTextFileIsCreatedByTheFirstLineAddedAndKeepsItsAttributes) {
  Put('C', "APP/OLD.INI", "[x]\r\n");
  ASSERT_EQ(Files().SetAttributes("C:\\APP\\OLD.INI", kDosAttrReadOnly | kDosAttrHidden), DosError::kNone);
  RunLines({"ModifyTextFile C:\\APP\\NEW.INI Quietly", "DeleteLine 1", "InsertAtLine 1 first", "EndModifyTextFile",
            "ModifyTextFile C:\\APP\\NONE.INI Quietly", "DeleteLine 1", "EndModifyTextFile",
            "ModifyTextFile C:\\\\APP\\\\old.ini Quietly", "InSection [x]", "InsertAtLine 1 k=1", "EndModifyTextFile",
            "If TEXTFILEMODIFIED", "Beep", "EndIf"});
  EXPECT_EQ(HostText('C', "APP/NEW.INI"), "first\r\n");
  EXPECT_FALSE(HostExists('C', "APP/NONE.INI"));
  EXPECT_EQ(HostText('C', "APP/OLD.INI"), "[x]\r\nk=1\r\n");
  EXPECT_EQ(HostText('C', "APP/OLD.01"), "[x]\r\n");
  // A read-only, hidden file is still rewritten. Both attributes return on the new file, and
  // archive joins them because the file was written.
  EXPECT_EQ(Attributes("C:\\APP\\OLD.INI"), kDosAttrReadOnly | kDosAttrHidden | kDosAttrArchive);
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(BootFileRun, AFullDiskLeavesTheOldFileAndSaysSo) {
  TestDriveSpec c{'C'};
  // The filler leaves at most 65536 - 50000 = 15536 bytes. The 40 added lines take 406 bytes each
  // with REM, its blank and the line break, 16240 in all, so the new file cannot fit.
  c.capacity = 65536;
  // Y answers the question whether to continue installing, which lets the Beep after the block
  // run.
  Keys("Y", {c});
  Put('C', "AUTOEXEC.BAT", "PATH=C:\\DOS\r\n");
  Put('C', "FILLER.DAT", std::string(50000, 'f'));
  std::vector<std::string> lines = {"ModifyAutoexecBat NoInquiry Quietly"};
  for (int i = 0; i < 40; ++i) lines.push_back("InsertAtLine end REM " + std::string(400, 'a' + i % 26));
  lines.push_back("EndModifyAutoexecBat");
  lines.push_back("Beep");
  RunLines(lines);
  EXPECT_EQ(HostText('C', "AUTOEXEC.BAT"), "PATH=C:\\DOS\r\n");
  EXPECT_FALSE(HostExists('C', "AUTOEXEC.01"));
  EXPECT_TRUE(Shown("writing a file\nContinue installing?")) << Screens();
  EXPECT_EQ(seen_.size(), 1u);
  // The listing would also show a half-written work file left behind by the failed write.
  EXPECT_EQ(HostNames('C', ""), (std::vector<std::string>{"AUTOEXEC.BAT", "FILLER.DAT", "PRODUCT"}));
}

// The question, the boot drive and the location: example files are edited
// and the boot files stay as they were; bypass touches nothing.
TEST_F(BootFileRun, TheModifyQuestionChoosesExampleFilesOrBypass) {
  // Down and the first Enter choose example files; the other two Enters accept the boot drive and
  // the location.
  Keys("Down Enter Enter Enter");
  Put('C', "CONFIG.SYS", "FILES=10\r\n");
  // Writing an example file must not count as a modification, so the Beep under .NOT. has to run.
  RunLines({"ModifyConfigSys", "SetFilesToAtLeast 30", "EndModifyConfigSys", "If .NOT. CONFIGSYSMODIFIED", "Beep",
            "EndIf"});
  EXPECT_TRUE(Shown("HOW SHALL WE HANDLE IT?")) << Screens();
  EXPECT_TRUE(Shown("Create example files")) << Screens();
  EXPECT_TRUE(Shown("Please indicate your computer's true boot drive.")) << Screens();
  EXPECT_TRUE(Shown("We need to examine the following file.")) << Screens();
  EXPECT_EQ(HostText('C', "CONFIG.SYS"), "FILES=10\r\n");
  EXPECT_EQ(HostText('C', "CONFIG.EXM"), "FILES=30\r\n");
  EXPECT_FALSE(HostExists('C', "CONFIG.01"));
  EXPECT_EQ(seen_.size(), 1u);

  // Two Downs reach bypass, after which no location is asked for, so one Enter uses up the keys.
  Keys("Down Down Enter");
  Put('C', "CONFIG.SYS", "FILES=10\r\n");
  RunLines({"ModifyConfigSys", "SetFilesToAtLeast 30", "EndModifyConfigSys", "Beep"});
  EXPECT_EQ(HostText('C', "CONFIG.SYS"), "FILES=10\r\n");
  EXPECT_FALSE(Shown("We need to examine")) << Screens();
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// F5 at the modify question runs a procedure while the block is running.
TEST_F(BootFileRun, TheBlocksInProgressTestHoldsWhileItRuns) {
  // After Probe returns, the question is still waiting: the four Enters answer it, the boot drive,
  // the location and the backup notice.
  Keys("F5 Enter Enter Enter Enter");
  Put('C', "CONFIG.SYS", "FILES=10\r\n");
  // [Number1] tells the two Beeps apart: Probe sets 1 while the block runs, and the If after the
  // block sets 2.
  probes_ = {"[Number1]"};
  RunLines({"LetButton <F5> Do Probe", "ModifyConfigSys", "SetFilesToAtLeast 30", "EndModifyConfigSys",
            "If .NOT. MODIFYCONFIGSYSINPROGRESS .AND. CONFIGSYSMODIFIED", "[Number1] := 2", "Beep", "EndIf",
            "Procedure Probe", "If MODIFYCONFIGSYSINPROGRESS .AND. .NOT. MODIFYAUTOEXECBATINPROGRESS",
            "[Number1] := 1", "Beep", "EndIf", "EndProcedure"});
  ASSERT_EQ(seen_.size(), 2u) << Screens();
  EXPECT_EQ(seen_[0][0], "1");
  EXPECT_EQ(seen_[1][0], "2");
  EXPECT_EQ(HostText('C', "CONFIG.SYS"), "FILES=30\r\n");
  EXPECT_EQ(HostText('C', "CONFIG.01"), "FILES=10\r\n");
}

TEST_F(BootFileRun, RejectActiveDevicesAsksAboutTheLoadedDrivers) {
  Keys("N");
  Put('C', "CONFIG.SYS", "DEVICE=C:\\DOS\\EMM386.EXE NOEMS\r\nREM DEVICE=C:\\QEMM.SYS\r\n");
  const int code = RunLines({"NoSysFileConfirmation", "RejectActiveDevices", "qemm.sys", "emm386.exe",
                             "EndRejectActiveDevices", "Beep"});
  EXPECT_TRUE(Shown("The device driver program(s) listed below are activated by your")) << Screens();
  EXPECT_TRUE(Shown("                       EMM386.EXE")) << Screens();
  EXPECT_FALSE(Shown("QEMM.SYS")) << Screens();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(code, 31);
}

TEST_F(BootFileRun, AssignmentsAskTheExaminedFile) {
  Put('C', "CONFIG.SYS", "DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES = 40\r\nLAST");
  probes_ = {"[String1]|[String2]|[Number1]|[String3]"};
  RunLines({"NoSysFileConfirmation", "ExamineTextFile c:\\\\config.sys", "[String1] := SettingFor FILES",
            "[String2] := LineWith (DEVICE, HIMEM)", "[Number1] := TextLineCount", "ForgetTextFile",
            "[String3] := Line 1", "Beep", "SetModifyModeTo SOMETIMES", "Beep"});
  // The bad SetModifyModeTo reports 2116. The test leaves open whether the Beep after it runs,
  // hence at least one entry.
  ASSERT_GE(seen_.size(), 1u) << Screens();
  EXPECT_EQ(seen_[0][0], "40|DEVICE=C:\\DOS\\HIMEM.SYS|3|");
  EXPECT_TRUE(Shown("2116")) << Screens();
}

}  // namespace
}  // namespace qm::install_test
