// The copy run: installed bytes, stamps and attributes, the log, and what a
// damaged member, a full disk or the user's key does to the run. A member is
// unpacked into a temporary file, so a failure leaves no file behind and an
// existing target as it was.
#include <gtest/gtest.h>

#include "install_test_support.h"

namespace qm::install_test {
namespace {

// Builds a small library of members on the test machine, queues them by script and lets
// GetQuedFiles unpack them, then compares the installed files and the log with what went in. The
// failure fixtures split this into Prepare, which needs the answer keys and must come first, and
// RunCopy, which runs one fixed script. They leave an older target in place, stamped with the
// value below, so a failed member can be shown to have changed nothing. As in the other runs, an
// entry in seen_ means the script got as far as Beep.
constexpr DosDateTime kOlder{DosDate(1993, 1, 2), DosTime(8, 0, 0)};

class CopyRun : public InstallRun {
 protected:
};

// The members cover the edges: a read-only file that must be written before it is locked, a hidden
// one, a time of zero that must stay zero, and a member without bytes. LOCKED.DAT also turns
// implode off. PLAIN.TXT gives no date or time and is expected with the 1994 default.
TEST_F(CopyRun, MembersKeepTheirStampsAndAttributes) {
  Machine();
  Library({Member{.name = "PLAIN.TXT", .bytes = Prose(12000), .attributes = 0x20},
           Member{.name = "LOCKED.DAT", .bytes = Noise(40000, 1), .date = DosDate(2001, 10, 5),
                  .time = DosTime(23, 43, 24), .attributes = 0x21, .implode = false},
           Member{.name = "HIDDEN.SYS", .bytes = Noise(3, 2), .date = DosDate(1990, 1, 1), .time = 0,
                  .attributes = 0x02},
           Member{.name = "EMPTY.TXT", .bytes = ""}});
  EXPECT_EQ(RunLines({"QueAllFiles", "GetQuedFiles"}), 31) << machine_->Diagnostics();
  EXPECT_EQ(HostText('C', "APP/PLAIN.TXT"), Prose(12000));
  EXPECT_EQ(HostText('C', "APP/LOCKED.DAT"), Noise(40000, 1));
  EXPECT_EQ(HostText('C', "APP/HIDDEN.SYS"), Noise(3, 2));
  // Existence is checked apart from the content, since an empty text alone says little about
  // whether the file was made.
  EXPECT_TRUE(HostExists('C', "APP/EMPTY.TXT"));
  EXPECT_EQ(HostText('C', "APP/EMPTY.TXT"), "");
  EXPECT_EQ(Stamp("C:\\APP\\PLAIN.TXT"), (DosDateTime{kDate1994, kTime1230}));
  EXPECT_EQ(Stamp("C:\\APP\\LOCKED.DAT"), (DosDateTime{DosDate(2001, 10, 5), DosTime(23, 43, 24)}));
  EXPECT_EQ(Stamp("C:\\APP\\HIDDEN.SYS"), (DosDateTime{DosDate(1990, 1, 1), 0}));
  EXPECT_EQ(Attributes("C:\\APP\\PLAIN.TXT"), 0x20);
  EXPECT_EQ(Attributes("C:\\APP\\LOCKED.DAT"), 0x21);
  EXPECT_EQ(Attributes("C:\\APP\\HIDDEN.SYS"), 0x02);
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"EMPTY.TXT", "HIDDEN.SYS", "LOCKED.DAT", "PLAIN.TXT"}));
}

TEST_F(CopyRun, TheLogHasASeparatorPerRunAndAPathAndDateLinePerFile) {
  Machine();
  Library({Member{.name = "README.TXT", .bytes = Prose(9002)},
           Member{.name = "ZERO.DAT", .bytes = Noise(10, 1), .date = DosDate(1990, 1, 1), .time = 0},
           Member{.name = "Y2K.DAT", .bytes = Noise(1234, 2), .date = DosDate(2001, 10, 5),
                  .time = DosTime(23, 43, 24)},
           Member{.name = "LATER.TXT", .bytes = Prose(5, 'l'), .date = DosDate(1999, 12, 31),
                  .time = DosTime(7, 5, 2)}});
  // Two runs are logged and a third is not. The third queues all members again, now already
  // installed, with noinquiry because no keys are supplied; it must add neither a separator nor a
  // line.
  EXPECT_EQ(RunLines({"Logging on", "QueFiles", "README.TXT", "ZERO.DAT", "Y2K.DAT", "EndQueFiles", "GetQuedFiles",
                      "QueFiles", "LATER.TXT", "EndQueFiles", "GetQuedFiles", "Logging off", "QueAllFiles noinquiry",
                      "GetQuedFiles"}),
            31)
      << machine_->Diagnostics();
  // The year is written as years since 1900, so 2001 becomes 101. A time part of zero is left
  // blank, while other values get two digits: 12:30:00 gives "12:30:" and two blanks, midnight
  // gives only the colons, and 7:05:02 gives 07:05:02. Two more blanks and the size follow, which
  // explains the four blanks before 9002.
  EXPECT_EQ(HostText('C', "APP/LOGFILE"),
            "==========\r\n"
            "C:\\APP\\README.TXT\r\n"
            "  03/15/94  12:30:    9002\r\n"
            "C:\\APP\\ZERO.DAT\r\n"
            "  01/01/90    :  :    10\r\n"
            "C:\\APP\\Y2K.DAT\r\n"
            "  10/05/101  23:43:24  1234\r\n"
            "==========\r\n"
            "C:\\APP\\LATER.TXT\r\n"
            "  12/31/99  07:05:02  5\r\n");
}

// C:\LOGS does not exist beforehand. The default log in the target folder must not appear as well.
TEST_F(CopyRun, SetLogFileToNamesTheLogAndItsFolderIsMade) {
  Machine();
  Library({Member{.name = "A.TXT", .bytes = "a"}});
  EXPECT_EQ(RunLines({"SetLogFileTo C:\\LOGS\\SETUP.LOG", "Logging on", "QueAllFiles", "GetQuedFiles"}), 31)
      << machine_->Diagnostics();
  EXPECT_EQ(HostText('C', "LOGS/SETUP.LOG"), "==========\r\nC:\\APP\\A.TXT\r\n  03/15/94  12:30:    1\r\n");
  EXPECT_FALSE(HostExists('C', "APP/LOGFILE"));
}

// GOOD1.TXT, then BAD.DAT whose stored CRC is wrong, then GOOD2.TXT; an
// older BAD.DAT is in place.
class DamagedMember : public CopyRun {
 protected:
  // Builds the library by hand, because the record has to be changed after it is made from the
  // member and before the library is written.
  void Prepare(const std::string& keys) {
    Machine(keys);
    std::vector<MemberData> data = {ToMemberData(Member{.name = "GOOD1.TXT", .bytes = Prose(700, '1')}),
                                    ToMemberData(Member{.name = "BAD.DAT", .bytes = Noise(15000, 3)}),
                                    ToMemberData(Member{.name = "GOOD2.TXT", .bytes = Prose(800, '2')})};
    // Flips one bit of the stored checksum only. The packed data stays intact, so unpacking runs
    // to its end and the mismatch is found by the comparison.
    data[1].record.crc ^= 0x00010000;
    LibraryHeader header = Header();
    header.volumes = {VolumeEntry{"Disk 1", "", 0, 0}};
    // One volume without a limit, so the whole library is in the first built file.
    const std::uint64_t capacity[] = {kNoCapacityLimit};
    BuiltLibrary built = BuildLibraryFiles(header, data, capacity);
    // Has to hold before files[0] is used below.
    ASSERT_EQ(built.status, BuildStatus::kOk);
    Put('C', "PRODUCT/TEST.PVL", AsText(built.files[0]));
    PutStamped('C', "APP/BAD.DAT", "old bad", kOlder);
    probes_ = {"QUESIZE"};
  }
  int RunCopy() {
    // With noinquiry the older BAD.DAT raises no question of its own, so the one key goes to the
    // CRC question.
    return RunLines({"Logging on", "QueFiles noinquiry", "*.*", "EndQueFiles", "GetQuedFiles", "Beep"});
  }
};

// GOOD2.TXT is installed but missing from the log, as logging ends with the error line. The older
// BAD.DAT keeps its content, and the full list of names shows no temporary file.
TEST_F(DamagedMember, YesGoesOnWithoutInstallingTheDamagedFile) {
  Prepare("Y");
  EXPECT_EQ(RunCopy(), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("We've encountered an error as follows:\nCrc error in extraction of C:\\APP\\BAD.DAT.  Continue?"))
      << Screens();
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"BAD.DAT", "GOOD1.TXT", "GOOD2.TXT", "LOGFILE"}));
  EXPECT_EQ(HostText('C', "APP/BAD.DAT"), "old bad");
  EXPECT_EQ(HostText('C', "APP/GOOD2.TXT"), Prose(800, '2'));
  // The log stops at the error.
  EXPECT_EQ(HostText('C', "APP/LOGFILE"),
            "==========\r\nC:\\APP\\GOOD1.TXT\r\n  03/15/94  12:30:    700\r\nC:\\APP\\BAD.DAT\r\n     CRC Error\r\n");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The log is the same as after Yes; the difference is that GOOD2.TXT is not installed and Beep is
// not reached.
TEST_F(DamagedMember, NoEndsTheInstallation) {
  Prepare("N");
  RunCopy();
  EXPECT_TRUE(Shown("Crc error in extraction of C:\\APP\\BAD.DAT.  Continue?")) << Screens();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"BAD.DAT", "GOOD1.TXT", "LOGFILE"}));
  EXPECT_EQ(HostText('C', "APP/BAD.DAT"), "old bad");
  EXPECT_EQ(HostText('C', "APP/LOGFILE"),
            "==========\r\nC:\\APP\\GOOD1.TXT\r\n  03/15/94  12:30:    700\r\nC:\\APP\\BAD.DAT\r\n     CRC Error\r\n");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// D: holds 32 KB; BIG.DAT needs 60000 bytes and finds the disk full part
// of the way; an older BIG.DAT is in place, SMALL.TXT comes after.
class FullDisk : public CopyRun {
 protected:
  void Prepare(const std::string& keys) {
    TestDriveSpec d{'D'};
    // Less than the 60000 bytes of BIG.DAT but ample for the 100 bytes of SMALL.TXT.
    d.capacity = 32768;
    Machine(keys, {TestDriveSpec{'C'}, d});
    Library({Member{.name = "BIG.DAT", .bytes = Noise(60000, 5), .implode = false},
             Member{.name = "SMALL.TXT", .bytes = Prose(100, 's')}});
    PutStamped('D', "APP/BIG.DAT", "old big", kOlder);
  }
  int RunCopy() {
    // The second argument moves the target folder to the small drive; the library stays on C:.
    return RunLines({"QueFiles noinquiry", "*.*", "EndQueFiles", "GetQuedFiles", "Beep"}, "D:\\APP");
  }
};

// SMALL.TXT can only fit if the space taken by the unfinished BIG.DAT is free again, so its
// presence also proves the clean-up.
TEST_F(FullDisk, YesGoesOnWithTheNextMember) {
  Prepare("Y Y");
  EXPECT_EQ(RunCopy(), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Error on drive D.  Disk is full.\nContinue installing?")) << Screens();
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"BIG.DAT", "SMALL.TXT"}));
  EXPECT_EQ(HostText('D', "APP/BIG.DAT"), "old big");
  EXPECT_EQ(Stamp("D:\\APP\\BIG.DAT"), kOlder);
  EXPECT_EQ(HostText('D', "APP/SMALL.TXT"), Prose(100, 's'));
}

// One key suffices, as No to the disk question ends the run before the next member.
TEST_F(FullDisk, NoEndsTheInstallation) {
  Prepare("N");
  RunCopy();
  EXPECT_TRUE(Shown("Error on drive D.  Disk is full.\nContinue installing?")) << Screens();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"BIG.DAT"}));
  EXPECT_EQ(HostText('D', "APP/BIG.DAT"), "old big");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// A key typed while files are copied: BIG.DAT is the first member and is
// being unpacked when the key is seen.
class Interruption : public CopyRun {
 protected:
  void Prepare(const std::string& keys) {
    Machine(keys);
    Library({Member{.name = "BIG.DAT", .bytes = Noise(50000, 6)}, Member{.name = "NEXT.TXT", .bytes = Prose(300)}});
    PutStamped('C', "APP/BIG.DAT", "old big", kOlder);
    // Has the queue size recorded at Beep, where a test can read it as seen_[0][0].
    probes_ = {"QUESIZE"};
  }
  // The options go to GetQuedFiles, not to QueFiles. Left empty, they add only a blank at the end
  // of the line.
  int RunCopy(const std::string& options = "") {
    return RunLines({"Logging on", "QueFiles noinquiry", "*.*", "EndQueFiles", "GetQuedFiles " + options, "Beep"});
  }
};

// Stopping ends the copy run but not the script: Beep is still reached and the queue is empty, so
// NEXT.TXT is not left waiting. One Yes is enough here, whereas a CopyFiles block asks a second
// time.
TEST_F(Interruption, AKeyAndYesStopTheRunAndTheLogSaysSo) {
  Prepare("~Space Y");
  EXPECT_EQ(RunCopy(), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Installing files. Press a key to interrupt.\nDo you wish to stop installing?")) << Screens();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][0], "0");  // the queue is over
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"BIG.DAT", "LOGFILE"}));
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), "old big");
  EXPECT_EQ(HostText('C', "APP/LOGFILE"), "==========\r\nC:\\APP\\BIG.DAT\r\n     User Aborted\r\n");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The interrupted member is finished, not skipped: its full 50000 bytes are installed and logged
// like those of any other.
TEST_F(Interruption, AKeyAndNoGoOn) {
  Prepare("~Space N");
  EXPECT_EQ(RunCopy(), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Do you wish to stop installing?")) << Screens();
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), Noise(50000, 6));
  EXPECT_EQ(HostText('C', "APP/NEXT.TXT"), Prose(300));
  EXPECT_EQ(HostText('C', "APP/LOGFILE"),
            "==========\r\nC:\\APP\\BIG.DAT\r\n  03/15/94  12:30:    50000\r\nC:\\APP\\NEXT.TXT\r\n"
            "  03/15/94  12:30:    300\r\n");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The key is neither acted on nor thrown away, so exactly one remains for whatever reads keys
// next.
TEST_F(Interruption, NoInterruptionLeavesTheKeyUnread) {
  Prepare("~Space");
  EXPECT_EQ(RunCopy("NoInterruption"), 31) << machine_->Diagnostics();
  EXPECT_EQ(Count("Do you wish to stop installing?"), 0u);
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), Noise(50000, 6));
  EXPECT_EQ(HostText('C', "APP/NEXT.TXT"), Prose(300));
  EXPECT_EQ(machine_->KeysLeft(), 1u);
}

// Ctrl+X asks a different question from other keys, and Yes ends the whole installation, so Beep
// is not reached. The member being unpacked is dropped and the older file stays.
TEST_F(Interruption, CtrlXAndYesEndTheInstallation) {
  Prepare("~CtrlX Y");
  RunCopy();
  EXPECT_TRUE(Shown("Please confirm that you wish to quit installing.")) << Screens();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"BIG.DAT", "LOGFILE"}));
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), "old big");
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// Declining to quit resumes the same member, so both files arrive complete and no second question
// is asked.
TEST_F(Interruption, CtrlXAndNoGoOnCopying) {
  Prepare("~CtrlX N");
  EXPECT_EQ(RunCopy(), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Please confirm that you wish to quit installing.")) << Screens();
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), Noise(50000, 6));
  EXPECT_EQ(HostText('C', "APP/NEXT.TXT"), Prose(300));
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

}  // namespace
}  // namespace qm::install_test
