// The file and directory statements through whole runs: DeleteFiles with
// its questions, DeleteDirectory, CreateDirectoryIfNecessary, CreateFile,
// RenameFile, RenameDirectory, ChangeDirectoryTo, SetFileAttrTo, AppendFile
// and BrowseFile.
#include <gtest/gtest.h>

#include <filesystem>

#include "install_test_support.h"
#include "screen_dumps.h"

namespace qm::install_test {
namespace {

// Most tests here follow one pattern: Machine sets up fresh drives and the keys, Put and
// PutStamped place files on them, RunLines runs a short script, and the host files and the screens
// are checked afterwards. A Beep at the end of the script leaves an entry in seen_ and so tells
// whether the run got that far.
class FileRun : public InstallRun {
 protected:
  int RunLines(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\r\n";
    seen_.clear();
    Product(script);
    return Run();
  }
  // Whether some screen shows text as a row of its own, frames and blanks
  // around it aside.
  bool RowShows(std::string_view text) const {
    for (const qm::test_support::Dump& dump : qm::test_support::Dumps(Screens())) {
      for (std::string row : dump.rows) {
        // A byte with its high bit set belongs to a UTF-8 sequence, such as a frame character, and
        // is trimmed like a blank. Blanks inside the row stay, so columns within the text can
        // still be checked.
        auto edge = [](char c) { return c == ' ' || (static_cast<unsigned char>(c) & 0x80) != 0; };
        while (!row.empty() && edge(row.front())) row.erase(row.begin());
        while (!row.empty() && edge(row.back())) row.pop_back();
        // The whole row has to match, so "row 1" is not found in "row 10".
        if (row == text) return true;
      }
    }
    return false;
  }
  // Exactly one Beep must have run. A script with two of them has to look at seen_ itself.
  bool Reached() const { return seen_.size() == 1; }
  bool HostWritable(char drive, const std::string& relative) const {
    const auto perms = std::filesystem::status(Host(drive, relative)).permissions();
    // Looks at the host's own permission bit, not at the DOS attributes. A missing file has
    // unknown permissions with all bits set and would count as writable.
    return (perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
  }
};

// ---- DeleteFiles ----

struct RootCase {
  const char* title;
  std::string directory;
  std::string keys;
  // Whether the question about the root directory must appear.
  bool asked;
  // Whether both files go. It also stands for the run reaching its Beep, since a no to this
  // question ends the run.
  bool deleted;
};

TEST_F(FileRun, DeleteFilesOfEverythingInTheRootOfAFixedDriveAsksFirst) {
  // The question depends on where the path leads and not on how it is written: C:\PRODUCT\.. comes
  // back to the root and is asked about, while C:\PRODUCT\..\DATA passes through the root, ends in
  // DATA and is not.
  const RootCase cases[] = {
      {"no ends the run", "C:\\", "N", true, false},
      {"yes deletes", "C:\\", "Y", true, true},
      {"lower case, doubled backslash", "c:\\\\", "N", true, false},
      {"a way back to the root", "C:\\PRODUCT\\..", "N", true, false},
      {"a subdirectory is not asked about", "C:\\PRODUCT\\..\\DATA", "", false, true},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.title);
    Machine(c.keys);
    Put('C', "A.TXT", "a");
    Put('C', "B.DAT", "b");
    Put('C', "DATA/A.TXT", "a");
    Put('C', "DATA/B.DAT", "b");
    RunLines({"DeleteFiles from " + c.directory, "*.*", "EndDeleteFiles", "Beep"});
    EXPECT_EQ(Shown("We're ready to delete all files in the root directory\nof fixed drive C."), c.asked) << Screens();
    // The files to check are those in DATA when the case deletes there, otherwise those in the
    // root.
    const std::string folder = std::string(c.directory).find("DATA") != std::string::npos ? "DATA/" : "";
    EXPECT_EQ(HostExists('C', folder + "A.TXT"), !c.deleted);
    EXPECT_EQ(HostExists('C', folder + "B.DAT"), !c.deleted);
    EXPECT_EQ(Reached(), c.deleted);
    EXPECT_TRUE(HostExists('C', "PRODUCT/SETUP.EXE"));  // directories are not deleted
    // A question that failed to appear would leave its key unused.
    EXPECT_EQ(machine_->KeysLeft(), 0u);
  }
}

TEST_F(FileRun, DeleteFilesOfEverythingOnAFloppyRootIsNotAsked) {
  // No keys are supplied, since neither the root of a floppy nor the listing needs an answer.
  Machine();
  Put('A', "A.TXT", "a");
  RunLines({"DeleteFiles from A:\\", "*.*", "EndDeleteFiles", "Beep"});
  EXPECT_FALSE(Shown("We're ready to delete")) << Screens();
  EXPECT_FALSE(HostExists('A', "A.TXT"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, DeleteFilesListsWhatItDeletesUnlessQuietly) {
  for (const bool quietly : {false, true}) {
    SCOPED_TRACE(quietly);
    Machine("Enter");
    Put('C', "APP/ONE.TMP", "1");
    // 0x22 is archive (0x20) plus hidden (0x02). A hidden file is found by the pattern and deleted
    // without a question, unlike a read-only one.
    PutStamped('C', "APP/TWO.TMP", "2", DosDateTime{kDate1994, kTime1230}, 0x22);  // hidden
    Put('C', "APP/OLD.TXT", "old");
    Put('C', "APP/KEEP.TXT", "keep");
    Put('C', "APP/SUB/DEEP.TMP", "deep");
    // Quietly is written in mixed case after two blanks and must still be recognised. PressAnyKey
    // takes the Enter in both rounds, so the same keys fit with and without the listing.
    RunLines({"[InstallationDirectory] := C:\\TMP", "DeleteFiles From C:\\APP" + std::string(quietly ? "  QuieTLY" : ""),
              "*.TMP", "[InstallationDirectory]", "old.txt", "NONE.*", "EndDeleteFiles", "PressAnyKey", "Beep"});
    EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"KEEP.TXT", "SUB"}));
    // A pattern works only in the named directory: DEEP.TMP matches *.TMP but lies one level
    // below.
    EXPECT_TRUE(HostExists('C', "APP/SUB/DEEP.TMP"));
    EXPECT_TRUE(Reached());
    // The heading comes once for *.TMP with its two files and again for old.txt. The directory
    // appears in lower case, the file names as they are on the drive.
    EXPECT_EQ(Shown("Deleting the following files from c:\\app:\nc:\\app\\ONE.TMP\nc:\\app\\TWO.TMP\n"
                    "Deleting the following files from c:\\app:\nc:\\app\\OLD.TXT"),
              !quietly)
        << Screens();
    EXPECT_FALSE(Shown("c:\\app::")) << Screens();
    EXPECT_EQ(Shown("Deleting"), !quietly);
  }
}

struct ReadOnlyCase {
  const char* title;
  // A statement that runs before DeleteFiles; empty adds no line.
  std::string setting;
  // Starts with a blank, as it is appended directly to the directory.
  std::string option;
  std::string keys;
  bool asked;
  bool deleted;
};

// Quietly silences the listing but not the question about a read-only file; only
// SetReadOnlyInquiry off does that. A no here skips the one file and lets the run go on, whereas a
// no to the root directory question ends it.
TEST_F(FileRun, DeleteFilesAsksAboutReadOnlyFilesAlsoQuietly) {
  const ReadOnlyCase cases[] = {
      {"quietly, no keeps it", "", " quietly", "N", true, false},
      {"quietly, yes deletes it", "", " quietly", "Y", true, true},
      {"listing, no keeps it", "", "", "N Enter", true, false},
      {"inquiry off deletes unasked", "SetReadOnlyInquiry off", " quietly", "", false, true},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.title);
    Machine(c.keys);
    // 0x21 is archive (0x20) plus read-only (0x01).
    PutStamped('C', "APP/LOCKED.TXT", "locked", DosDateTime{kDate1994, kTime1230}, 0x21);
    Put('C', "APP/FREE.TXT", "free");
    std::vector<std::string> lines;
    if (!c.setting.empty()) lines.push_back(c.setting);
    lines.insert(lines.end(), {"DeleteFiles from C:\\APP" + c.option, "*.TXT", "EndDeleteFiles"});
    // Only the listing cases stop at PressAnyKey, and their keys hold an Enter for it after the N.
    if (c.option.empty()) lines.push_back("PressAnyKey");
    lines.push_back("Beep");
    RunLines(lines);
    EXPECT_EQ(Shown("We need to delete the following file:\nc:\\app\\LOCKED.TXT\nbut it is set to read-only."), c.asked)
        << Screens();
    EXPECT_EQ(HostExists('C', "APP/LOCKED.TXT"), !c.deleted);
    if (!c.deleted) {
      // A refused file must keep its read-only bit, so the bit may not be cleared before the
      // answer is known.
      EXPECT_EQ(Attributes("C:\\APP\\LOCKED.TXT"), 0x21);
    }
    EXPECT_FALSE(HostExists('C', "APP/FREE.TXT"));
    EXPECT_TRUE(Reached());
    EXPECT_EQ(machine_->KeysLeft(), 0u);
  }
}

TEST_F(FileRun, DeleteFilesWithoutDirectoryWorksInTheInstallationDirectory) {
  Machine();
  Put('C', "APP/A.TXT", "a");
  Put('C', "PRODUCT/A.TXT", "a");
  // The first DeleteFiles runs before the script has set an installation directory and must not
  // touch the A.TXT in the product folder. The second one, after the assignment, deletes the A.TXT
  // in C:\APP.
  RunLines({"DeleteFiles", "A.TXT", "EndDeleteFiles", "[InstallationDirectory] := C:\\APP", "DeleteFiles quietly",
            "A.TXT", "EndDeleteFiles", "Beep"});
  EXPECT_FALSE(HostExists('C', "APP/A.TXT"));
  EXPECT_TRUE(HostExists('C', "PRODUCT/A.TXT"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, DeleteFilesFromADirectoryNamedQuietlyStaysInIt) {
  Machine("Enter");
  Put('C', "QUIETLY/A.TXT", "a");
  Put('C', "A.TXT", "root");
  RunLines({"DeleteFiles from C:\\QUIETLY", "A.TXT", "EndDeleteFiles", "PressAnyKey", "Beep"});
  EXPECT_FALSE(HostExists('C', "QUIETLY/A.TXT"));
  EXPECT_EQ(HostText('C', "A.TXT"), "root");
  EXPECT_TRUE(Shown("Deleting the following files from c:\\quietly:")) << Screens();
}

TEST_F(FileRun, DeleteFilesWithoutFromIsAnError) {
  // The three forms are a directory without the word from, from without a directory, and from run
  // together with the path.
  for (const std::string statement : {"DeleteFiles C:\\APP", "DeleteFiles from", "DeleteFiles fromC:\\APP quietly"}) {
    SCOPED_TRACE(statement);
    Machine();
    Put('C', "APP/A.TXT", "a");
    RunLines({"Beep", statement, "A.TXT", "EndDeleteFiles", "Beep"});
    EXPECT_TRUE(Shown("On script line 2 we had a problem:\nError Code 2011")) << Screens();
    EXPECT_TRUE(HostExists('C', "APP/A.TXT"));
    EXPECT_EQ(seen_.size(), 1u);
  }
}

// ---- DeleteDirectory ----

struct RemoveCase {
  const char* title;
  std::string keys;
  // Whether C:\OLD holds files, which is also what decides whether the question appears.
  bool withFiles;
  bool removed;
};

TEST_F(FileRun, DeleteDirectoryAsksBeforeErasingWhatItHolds) {
  const RemoveCase cases[] = {
      {"an empty directory goes unasked", "", false, true},
      {"yes erases and removes", "Y", true, true},
      {"no keeps it", "N", true, false},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.title);
    Machine(c.keys);
    Put('C', "KEEP.TXT", "keep");
    if (c.withFiles) {
      Put('C', "OLD/A.TXT", "a");
      // A hidden file counts as contents too and goes with the rest after a yes.
      PutStamped('C', "OLD/H.TXT", "h", DosDateTime{kDate1994, kTime1230}, 0x22);
    } else {
      ASSERT_EQ(Files().MakeDirectory("C:\\OLD"), DosError::kNone);
    }
    // DOS does not remove the current directory of a drive, so the statement has to step out of
    // C:\OLD before it can remove it.
    ASSERT_EQ(Files().ChangeDirectory("C:\\OLD"), DosError::kNone);
    // The lower case and the trailing backslash do not reach the question, which names the
    // directory as C:\OLD.
    RunLines({"DeleteDirectory c:\\old\\", "Beep"});
    EXPECT_EQ(Shown("Directory C:\\OLD contains files.  Remove it and erase contents?"), c.withFiles) << Screens();
    EXPECT_EQ(HostExists('C', "OLD"), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(HostNames('C', "OLD"), (std::vector<std::string>{"A.TXT", "H.TXT"}));
    }
    EXPECT_EQ(HostText('C', "KEEP.TXT"), "keep");
    EXPECT_TRUE(Reached());
    EXPECT_EQ(machine_->KeysLeft(), 0u);
  }
}

TEST_F(FileRun, DeleteDirectoryRefusesADrivesRoot) {
  // A bare C: counts as the root here, as does a path that leads back to it.
  for (const std::string root : {"C:\\", "C:", "C:\\PRODUCT\\.."}) {
    SCOPED_TRACE(root);
    // One Y goes to "Continue installing?". The test does not check how many keys are used;
    // KEEP.TXT has to survive a yes to any question.
    Machine("Y Y");
    Put('C', "KEEP.TXT", "keep");
    RunLines({"DeleteDirectory " + root, "Beep"});
    EXPECT_TRUE(Shown("Directory C:\\ could not be removed.\nContinue installing?")) << Screens();
    EXPECT_FALSE(Shown("contains files"));
    EXPECT_EQ(HostText('C', "KEEP.TXT"), "keep");
    EXPECT_TRUE(Reached());
  }
}

TEST_F(FileRun, MissingArgumentsAreReportedWithTheirCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"DeleteDirectory", "2144"},           {"CreateDirectoryIfNecessary", "2163"}, {"CreateFile", "2163"},
      {"ChangeDirectoryTo", "2163"},         {"RenameFile", "2116"},                 {"RenameDirectory", "2116"},
      {"SetFileAttrTo", "2116"},             {"BrowseFile", "2011"},
  };
  for (const auto& [statement, code] : cases) {
    SCOPED_TRACE(statement);
    Machine();
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("On script line 1 we had a problem:\nError Code " + code)) << Screens();
    EXPECT_FALSE(Reached());
  }
}

// ---- CreateDirectoryIfNecessary, CreateFile ----

TEST_F(FileRun, CreateDirectoryIfNecessaryMakesEveryLevel) {
  Machine();
  Put('C', "A/OLD.TXT", "old");
  // The doubled backslash before B counts as one, and B and C are both made by the one statement.
  // The second statement names a directory that exists, which is no error and leaves its contents
  // alone.
  RunLines({"[InstallationDirectory] := C:\\A", "CreateDirectoryIfNecessary [InstallationDirectory]\\\\B\\C",
            "CreateDirectoryIfNecessary C:\\A", "Beep"});
  EXPECT_TRUE(std::filesystem::is_directory(Host('C', "A/B/C")));
  EXPECT_EQ(HostText('C', "A/OLD.TXT"), "old");
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, CreateFileMakesAnEmptyFileAndItsDirectories) {
  Machine();
  // 0x23 is archive, hidden and read-only together. CreateFile empties the file in spite of the
  // read-only bit.
  PutStamped('C', "APP/LOCKED.TXT", "contents", DosDateTime{kDate1994, kTime1230}, 0x23);
  RunLines({"CreateFile C:\\NEW\\DEEP\\EMPTY.TXT", "CreateFile C:\\APP\\LOCKED.TXT", "Beep"});
  EXPECT_EQ(HostText('C', "NEW/DEEP/EMPTY.TXT"), "");
  EXPECT_EQ(HostText('C', "APP/LOCKED.TXT"), "");
  // The mask covers read-only, hidden and system, which must all be gone. A missing file gives
  // 0xFF and fails the check.
  EXPECT_EQ(Attributes("C:\\APP\\LOCKED.TXT").value_or(0xFF) & 0x07, 0);
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, CreateFileThatCannotBeMadeIsError59) {
  // D: is a CD-ROM, which a script cannot write to, although Put can still place a file on it from
  // the host side.
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, TestDriveSpec{'D', DriveKind::kCdRom}});
  Put('D', "README.TXT", "on the disc");
  RunLines({"CreateFile D:\\README.TXT", "Beep"});
  // The 59 in the test name is the code without the 2000 that the screen adds; the names with 116,
  // 216 and 13 below work the same way.
  EXPECT_TRUE(Shown("On script line 1 we had a problem:\nError Code 2059")) << Screens();
  EXPECT_EQ(HostText('D', "README.TXT"), "on the disc");
  EXPECT_FALSE(Reached());
}

// ---- RenameFile, RenameDirectory ----

struct RenameCase {
  std::string statement;
  std::string after;  // the host path the file has afterwards
};

TEST_F(FileRun, RenameFileKeepsABareNewNameInItsFolder) {
  // The new name counts from the folder of the old file, so SUB\NEW.TXT becomes C:\A\SUB\NEW.TXT.
  // The word TO may be in any case with several blanks after it, and a hidden system file (0x26)
  // can be renamed as well.
  const RenameCase cases[] = {
      {"RenameFile C:\\A\\OLD.TXT TO NEW.TXT", "A/NEW.TXT"},
      {"RenameFile c:\\a\\\\old.txt to new.txt", "A/NEW.TXT"},
      {"RenameFile C:\\A\\OLD.TXT To   SUB\\NEW.TXT", "A/SUB/NEW.TXT"},
      {"RenameFile C:\\A\\HIDDEN.TXT TO SHOWN.TXT", "A/SHOWN.TXT"},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Machine();
    Put('C', "A/OLD.TXT", "old");
    Put('C', "A/SUB/KEEP.TXT", "keep");
    PutStamped('C', "A/HIDDEN.TXT", "old", DosDateTime{kDate1994, kTime1230}, 0x26);
    RunLines({c.statement, "Beep"});
    EXPECT_EQ(HostText('C', c.after), "old");
    // This is where the file would land if a bare name counted from the root.
    EXPECT_FALSE(HostExists('C', "NEW.TXT"));
    EXPECT_TRUE(Reached()) << Screens();
  }
}

TEST_F(FileRun, RenameFileThatCannotBeDoneIsReported) {
  // In order: no such file, a name already taken, a way out of the folder, a name with a blank in
  // it, and a directory given to RenameFile. The message names the old path in all five, and Y
  // lets the run go on.
  const std::pair<std::string, std::string> cases[] = {
      {"RenameFile C:\\A\\NONE.TXT TO NEW.TXT", "renaming a file: C:\\A\\NONE.TXT"},
      {"RenameFile C:\\A\\OLD.TXT TO TAKEN.TXT", "renaming a file: C:\\A\\OLD.TXT"},
      {"RenameFile C:\\A\\OLD.TXT TO ..\\UP.TXT", "renaming a file: C:\\A\\OLD.TXT"},
      {"RenameFile C:\\A\\OLD.TXT TO BAD NAME.TXT", "renaming a file: C:\\A\\OLD.TXT"},
      {"RenameFile C:\\A TO B", "renaming a file: C:\\A"},
  };
  for (const auto& [statement, shown] : cases) {
    SCOPED_TRACE(statement);
    Machine("Y");
    Put('C', "A/OLD.TXT", "old");
    Put('C', "A/TAKEN.TXT", "taken");
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("On script line 1 we had a problem:\n" + shown + "\nContinue installing?")) << Screens();
    EXPECT_EQ(HostNames('C', "A"), (std::vector<std::string>{"OLD.TXT", "TAKEN.TXT"}));
    EXPECT_EQ(HostText('C', "A/TAKEN.TXT"), "taken");
    EXPECT_TRUE(Reached());
  }
}

TEST_F(FileRun, RenameWithoutToIsError116) {
  // TO has to be a word of its own, so TONEW.TXT does not count as TO followed by a name.
  for (const std::string statement : {"RenameFile C:\\A\\OLD.TXT NEW.TXT", "RenameFile C:\\A\\OLD.TXT TONEW.TXT",
                                      "RenameDirectory C:\\A B"}) {
    SCOPED_TRACE(statement);
    Machine();
    Put('C', "A/OLD.TXT", "old");
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("Error Code 2116")) << Screens();
    EXPECT_EQ(HostText('C', "A/OLD.TXT"), "old");
    EXPECT_FALSE(Reached());
  }
}

TEST_F(FileRun, RenameDirectoryChangesTheNameAndNothingElse) {
  Machine();
  Put('C', "OLD/A.TXT", "a");
  Put('C', "TAKEN/B.TXT", "b");
  // The second rename meets an existing TAKEN. It changes nothing, neither merging the two nor
  // moving NEW inside, and the run goes on without a key.
  RunLines({"RenameDirectory C:\\OLD TO C:\\NEW", "RenameDirectory C:\\NEW TO C:\\TAKEN", "Beep"});
  EXPECT_EQ(HostText('C', "NEW/A.TXT"), "a");
  EXPECT_EQ(HostNames('C', "TAKEN"), (std::vector<std::string>{"B.TXT"}));
  EXPECT_FALSE(HostExists('C', "OLD"));
  EXPECT_TRUE(Reached());
}

// ---- ChangeDirectoryTo ----

struct ChangeCase {
  // Run in this order; the last one is the statement under test.
  std::vector<std::string> statements;
  char drive;
  std::string directory;  // the drive's current directory afterwards
};

TEST_F(FileRun, ChangeDirectoryToCountsFromTheRoot) {
  // After C:\APP, a plain SUB leads to C:\SUB and not to C:\APP\SUB. Both exist, so only the
  // resulting directory tells them apart. A bare C: goes to the root, and so does a directory that
  // does not exist, instead of staying in APP. A path on A: also changes the current drive.
  const ChangeCase cases[] = {
      {{"ChangeDirectoryTo C:\\APP", "ChangeDirectoryTo SUB"}, 'C', "SUB"},
      {{"ChangeDirectoryTo C:\\APP\\SUB\\"}, 'C', "APP\\SUB"},
      {{"ChangeDirectoryTo \\\\APP\\\\SUB"}, 'C', "APP\\SUB"},
      {{"ChangeDirectoryTo C:\\APP", "ChangeDirectoryTo C:"}, 'C', ""},
      {{"ChangeDirectoryTo C:\\APP", "ChangeDirectoryTo C:\\NONE"}, 'C', ""},
      {{"ChangeDirectoryTo a:\\disk"}, 'A', "DISK"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.statements.back());
    Machine();
    Put('C', "APP/SUB/A.TXT", "a");
    Put('C', "SUB/A.TXT", "a");
    Put('A', "DISK/A.TXT", "a");
    // The question marks remain if the Beep is never reached, so they cannot be mistaken for the
    // root, which reads as an empty string.
    std::string directory = "?";
    char drive = '?';
    // The state is read at the Beep, while the run is still going. The function refers to the
    // variables of this round, so it has to be set again before every run.
    onBeep_ = [&](Installer& installer) {
      DosFileSystem& files = installer.machine.Files();
      drive = files.CurrentDrive();
      DosResult<std::string> current = files.GetCurrentDirectory(drive);
      if (current) directory = *current;
    };
    std::vector<std::string> lines = c.statements;
    lines.push_back("Beep");
    RunLines(lines);
    EXPECT_TRUE(Reached()) << Screens();
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(directory, c.directory);
  }
}

TEST_F(FileRun, ChangeDirectoryToAMissingDriveIsError216) {
  Machine();
  // A missing drive stops the script, whereas a missing directory on an existing drive does not.
  RunLines({"ChangeDirectoryTo Q:\\APP", "Beep"});
  EXPECT_TRUE(Shown("Error Code 2216")) << Screens();
  EXPECT_FALSE(Reached());
}

// ---- SetFileAttrTo ----

TEST_F(FileRun, SetFileAttrToSetsTheHostAttributes) {
  // The digits are hexadecimal. In a1 the bit 0x80 is dropped, which leaves 0x21. For 2A the file
  // does not get 0x22, the value without the volume bit: it keeps the 0x20 it started with, so the
  // setting fails as a whole, and the run still goes on.
  const std::pair<std::string, std::uint8_t> cases[] = {{"21", 0x21}, {"07", 0x07}, {"0", 0x00}, {"a1", 0x21}, {"2A", 0x20}};
  for (const auto& [digits, attributes] : cases) {
    // 2A holds the volume bit, which no file takes.
    SCOPED_TRACE(digits);
    Machine();
    Put('C', "APP/F.TXT", "f");
    RunLines({"[InstallationDirectory] := C:\\APP", "SetFileAttrTo " + digits + " FOR [InstallationDirectory]\\F.TXT",
              "Beep"});
    EXPECT_TRUE(Reached()) << Screens();
    EXPECT_EQ(Attributes("C:\\APP\\F.TXT"), attributes);
    // The read-only bit must show on the host as a missing write permission.
    EXPECT_EQ(HostWritable('C', "APP/F.TXT"), (attributes & 0x01) == 0);
  }
}

TEST_F(FileRun, SetFileAttrToWithABadNumberOrWordIsError116) {
  // In order: a digit that is not hexadecimal, a value above one byte, a prefix, to in place of
  // for, and no file.
  for (const std::string statement : {"SetFileAttrTo 1G for C:\\F.TXT", "SetFileAttrTo 100 for C:\\F.TXT",
                                      "SetFileAttrTo 0x21 for C:\\F.TXT", "SetFileAttrTo 21 to C:\\F.TXT",
                                      "SetFileAttrTo 21 for"}) {
    SCOPED_TRACE(statement);
    Machine();
    Put('C', "F.TXT", "f");
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("Error Code 2116")) << Screens();
    EXPECT_EQ(Attributes("C:\\F.TXT"), 0x20);
    EXPECT_FALSE(Reached());
  }
}

// ---- AppendFile ----

struct AppendCase {
  const char* title;
  std::optional<std::string> before;  // nothing: no file
  // The lines between AppendFile and EndAppendFile, as they stand in the script.
  std::vector<std::string> lines;
  std::string after;
};

TEST_F(FileRun, AppendFileAddsEachLineAsALineOfItsOwn) {
  // Built by count, because a string made from the literal "\0" would be empty.
  const std::string nul(1, '\0');
  // Old text is first brought to a clean end: it is cut at Ctrl-Z, trailing NULs are dropped, and
  // a last line without a break gets one. In the Ctrl-Z case the C++ escape \x1A ends before the g
  // of garbage, as g is no hexadecimal digit; a word starting with a to f would be drawn into it.
  const AppendCase cases[] = {
      {"after a last line without a line break", "one\r\ntwo", {"three"}, "one\r\ntwo\r\nthree\r\n"},
      {"after a line break", "one\r\n", {"two", "three"}, "one\r\ntwo\r\nthree\r\n"},
      {"a new file", std::nullopt, {"first", "second"}, "first\r\nsecond\r\n"},
      {"an empty file", "", {"first"}, "first\r\n"},
      {"Ctrl-Z ends the text", "one\r\ntwo\x1Agarbage", {"three"}, "one\r\ntwo\r\nthree\r\n"},
      {"trailing NULs go", "one\r\n" + nul + nul, {"two"}, "one\r\ntwo\r\n"},
      {"\\n adds an empty line", "one\r\n", {"\\ntwo"}, "one\r\n\r\ntwo\r\n"},
      {"lines are expanded", "", {"DIR=[InstallationDirectory]"}, "DIR=C:\\APP\r\n"},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.title);
    Machine();
    // Made by hand because the case without a file puts nothing into APP.
    ASSERT_EQ(Files().MakeDirectory("C:\\APP"), DosError::kNone);
    if (c.before) Put('C', "APP/LIST.TXT", *c.before);
    std::vector<std::string> lines = {"[InstallationDirectory] := C:\\APP", "AppendFile C:\\APP\\\\LIST.TXT"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.insert(lines.end(), {"EndAppendFile", "Beep"});
    RunLines(lines);
    EXPECT_TRUE(Reached()) << Screens();
    EXPECT_EQ(HostText('C', "APP/LIST.TXT"), c.after);
    // No temporary or backup file may stay beside the list.
    EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"LIST.TXT"}));
    if (!c.before) {
      EXPECT_EQ(Attributes("C:\\APP\\LIST.TXT"), 0x20);
    }
  }
}

TEST_F(FileRun, AppendFileKeepsTheFilesAttributes) {
  Machine();
  // The file is read-only and hidden (0x23). It is extended all the same and must be read-only
  // again afterwards, also on the host.
  PutStamped('C', "APP/LIST.TXT", "one\r\n", DosDateTime{kDate1994, kTime1230}, 0x23);
  RunLines({"AppendFile C:\\APP\\LIST.TXT", "two", "EndAppendFile", "Beep"});
  EXPECT_EQ(HostText('C', "APP/LIST.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(Attributes("C:\\APP\\LIST.TXT"), 0x23);
  EXPECT_FALSE(HostWritable('C', "APP/LIST.TXT"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, AppendFileWithoutLinesLeavesNoFile) {
  Machine();
  // A block without lines is no error, but it does not create the file either.
  RunLines({"AppendFile C:\\LIST.TXT", "EndAppendFile", "Beep"});
  EXPECT_FALSE(HostExists('C', "LIST.TXT"));
  EXPECT_TRUE(Reached());
}

struct AppendRefusal {
  const char* title;
  std::string before;
  // The script from its first line on, without the closing EndAppendFile, which the test adds.
  std::vector<std::string> block;
  std::string shown;
};

TEST_F(FileRun, AppendFileRefusalsLeaveTheFileAsItWas) {
  const AppendRefusal cases[] = {
      {"a file of 64 KB", std::string(65536, 'x'), {"AppendFile C:\\LIST.TXT", "more"}, "Error Code 2073"},
      {"a line of 500 characters", "one\r\n", {"AppendFile C:\\LIST.TXT", "ok", std::string(500, 'y')},
       "On script line 3 we had a problem:\nError Code 2199"},
      {"no file named", "one\r\n", {"AppendFile", "more"}, "Error Code 2011"},
  };
  for (const AppendRefusal& c : cases) {
    SCOPED_TRACE(c.title);
    Machine();
    Put('C', "LIST.TXT", c.before);
    std::vector<std::string> lines = c.block;
    lines.insert(lines.end(), {"EndAppendFile", "Beep"});
    RunLines(lines);
    EXPECT_TRUE(Shown(c.shown)) << Screens();
    EXPECT_EQ(HostText('C', "LIST.TXT"), c.before);
    EXPECT_FALSE(Reached());
  }
}

TEST_F(FileRun, AppendFileSmallerThan64KbIsExtended) {
  Machine();
  // With its line break the file has 65535 bytes, one below the limit. The result has 65541, so
  // the limit applies to the file as it is found and not to what it grows to.
  const std::string before(65535 - 2, 'x');
  Put('C', "LIST.TXT", before + "\r\n");
  RunLines({"AppendFile C:\\LIST.TXT", "more", "EndAppendFile", "Beep"});
  EXPECT_EQ(HostText('C', "LIST.TXT"), before + "\r\nmore\r\n");
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, AppendFileThatCannotBeWrittenEndsTheRunAndKeepsTheFile) {
  Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, TestDriveSpec{'D', DriveKind::kCdRom}});
  Put('D', "LIST.TXT", "one\r\n");
  RunLines({"AppendFile D:\\LIST.TXT", "two", "EndAppendFile", "Beep"});
  EXPECT_TRUE(Shown("opening a file: D:\\LIST.TXT")) << Screens();
  EXPECT_EQ(HostText('D', "LIST.TXT"), "one\r\n");
  // The failed write must not leave a second file behind either.
  EXPECT_EQ(HostNames('D', ""), (std::vector<std::string>{"LIST.TXT"}));
  EXPECT_FALSE(Reached());
}

// ---- BrowseFile ----

TEST_F(FileRun, BrowseFileShowsTheLinesOfTheFile) {
  Machine("Esc");
  // CR LF, a lone CR, a NUL and a lone LF each end a line. The NUL is added as a character because
  // it would end a string literal early. The tab after the five letters of fifth runs to column 8,
  // which gives three blanks.
  Put('C', "READ.ME", std::string("first\r\nsecond\rthird") + '\0' + "fourth\nfifth\ttabbed");
  RunLines({"BrowseFile C:\\\\READ.ME", "Beep"});
  for (const char* line : {"first", "second", "third", "fourth", "fifth   tabbed"}) {
    EXPECT_TRUE(RowShows(line)) << line << "\n" << Screens();
  }
  EXPECT_TRUE(Shown("PgUp PgDn Home End Esc")) << Screens();
  EXPECT_TRUE(Reached());
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(FileRun, BrowseFileOf65513BytesOrMoreIsNotShown) {
  for (const std::size_t size : {std::size_t{65512}, std::size_t{65513}, std::size_t{70000}}) {
    SCOPED_TRACE(size);
    const bool shown = size < 65513;
    // A file that is shown needs Esc to close the view; one that is refused needs Y to continue.
    Machine(shown ? "Esc" : "Y");
    // The first line takes 10 bytes with its break, so the file comes to exactly size bytes.
    Put('C', "BIG.TXT", "top line\r\n" + std::string(size - 10, 'x'));
    RunLines({"BrowseFile C:\\BIG.TXT", "Beep"});
    EXPECT_EQ(RowShows("top line"), shown) << Screens();
    EXPECT_EQ(Shown("reading a file C:\\BIG.TXT\nContinue installing?"), !shown) << Screens();
    EXPECT_TRUE(Reached());
    EXPECT_EQ(machine_->KeysLeft(), 0u);
  }
}

TEST_F(FileRun, BrowseFileOfAMissingFileIsReported) {
  Machine("Y");
  RunLines({"BrowseFile C:\\NONE.TXT", "Beep"});
  EXPECT_TRUE(Shown("reading a file C:\\NONE.TXT\nContinue installing?")) << Screens();
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, BrowseFileScrollsAndTakesItsHeader) {
  Machine("End Esc");
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\r\n";
  Put('C', "LONG.TXT", text);
  // The options may stand before and after the path. The header replaces the line with the key
  // names.
  RunLines({"BrowseFile UseHeader \"Read me\" C:\\LONG.TXT WhiteOnBlue", "Beep"});
  // Row 1 comes from the screen before the End key and row 60 from the one after it, since
  // RowShows searches all the screens of the run.
  EXPECT_TRUE(RowShows("row 1"));
  EXPECT_TRUE(RowShows("row 60")) << Screens();
  EXPECT_TRUE(Shown("Read me"));
  EXPECT_FALSE(Shown("PgUp PgDn Home End Esc"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, BrowseFileOf2000LinesIsReportedThenShown) {
  // Y answers the message about too many lines, End goes to the last line that was kept, and Esc
  // closes the view.
  Machine("Y End Esc");
  std::string text;
  for (int i = 1; i <= 2100; ++i) text += std::to_string(i) + "\r\n";
  Put('C', "LONG.TXT", text);
  RunLines({"BrowseFile C:\\LONG.TXT", "Beep"});
  EXPECT_TRUE(Shown("Too many lines in text file.\nContinue installing?")) << Screens();
  // Of the 2100 lines the first 2000 are kept, so the view ends at 2000.
  EXPECT_TRUE(RowShows("2000"));
  EXPECT_FALSE(RowShows("2001"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, BrowseFileCornersNarrowTheView) {
  Machine("Esc");
  Put('C', "READ.ME", "abcdefghijklmnopqrstuvwxyz\r\nline 2\r\nline 3\r\nline 4\r\n");
  // The corners span columns 10 to 25 and rows 5 to 8. Of the 16 columns 12 hold text, so the
  // first line is cut after l. BlankString as the header leaves out the key names.
  RunLines({"BrowseFile @xy(10,5) @xy(25,8) UseHeader BlankString C:\\READ.ME", "Beep"});
  EXPECT_TRUE(RowShows("abcdefghijkl")) << Screens();  // 16 columns less the frame
  EXPECT_TRUE(RowShows("line 2"));
  EXPECT_FALSE(RowShows("line 3"));  // two rows inside the frame
  EXPECT_FALSE(Shown("PgUp PgDn"));
  EXPECT_TRUE(Reached());
}

TEST_F(FileRun, BrowseFileBadPositionsAreError13) {
  // In order: a column beyond 80, MaxXY with values, a position with one number, and column 0, as
  // columns count from 1.
  for (const std::string statement : {"BrowseFile @xy(81,1) C:\\READ.ME", "BrowseFile MaxXY(10,10) C:\\READ.ME",
                                      "BrowseFile @xy(10) C:\\READ.ME", "BrowseFile @xy(0,5) C:\\READ.ME"}) {
    SCOPED_TRACE(statement);
    Machine();
    Put('C', "READ.ME", "text");
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("Error Code 2013")) << Screens();
    EXPECT_FALSE(Reached());
  }
}

// ---- all of them ----

TEST_F(FileRun, EveryFileStatementRuns) {
  Machine("Esc");
  // Each statement works on what the ones before it left: A.TXT becomes B.TXT, SUB becomes DIR,
  // and DIR is emptied before it is removed. The single Esc is for BrowseFile; the quiet deletion
  // and the removal of an empty directory ask nothing.
  RunLines({"CreateDirectoryIfNecessary C:\\APP\\SUB", "CreateFile C:\\APP\\SUB\\A.TXT",
            "AppendFile C:\\APP\\SUB\\A.TXT", "text", "EndAppendFile", "BrowseFile C:\\APP\\SUB\\A.TXT",
            "SetFileAttrTo 20 for C:\\APP\\SUB\\A.TXT", "RenameFile C:\\APP\\SUB\\A.TXT TO B.TXT",
            "RenameDirectory C:\\APP\\SUB TO C:\\APP\\DIR", "ChangeDirectoryTo C:\\APP", "DeleteFiles from C:\\APP\\DIR quietly",
            "*.*", "EndDeleteFiles", "DeleteDirectory C:\\APP\\DIR", "ExcludeFiles", "X.TXT", "EndExcludeFiles", "Beep"});
  EXPECT_FALSE(Shown("not available")) << Screens();
  EXPECT_TRUE(Reached());
  EXPECT_EQ(HostNames('C', "APP"), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::install_test
