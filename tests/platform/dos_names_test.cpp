/*
 * Exercises the calls that work on names and not on open files: delete, rename, directories, the
 * current drive and directory, canonical names and unique files. A DOS name is resolved against
 * the current drive and that drive's current directory, then matched to a host name without regard
 * to case. That is why many files are made in lower case and asked for in upper case. Refused
 * calls are followed by a look at the host or at the current directory, to show that nothing
 * moved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dos_test_support.h"
#include "machine/dos_wildcard.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::ReadHostFile;
using test::WriteHostFile;

TEST(Names, DeleteRemovesFilesOnly) {
  DosFixture d;
  WriteHostFile(d.C() / "old.txt", "x");
  fs::create_directories(d.C() / "DIR");
  EXPECT_EQ(d.fs.Delete("C:\\OLD.TXT"), DosError::kNone);
  EXPECT_FALSE(fs::exists(d.C() / "old.txt"));
  // The same name again, now gone: a missing file in an existing directory, unlike the missing
  // directory further down.
  EXPECT_EQ(d.fs.Delete("C:\\OLD.TXT"), DosError::kFileNotFound);
  EXPECT_EQ(d.fs.Delete("C:\\DIR"), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Delete("C:\\NODIR\\X"), DosError::kPathNotFound);
  EXPECT_TRUE(fs::is_directory(d.C() / "DIR"));
}

TEST(Names, RenameMovesWithinTheDrive) {
  DosFixture d;
  WriteHostFile(d.C() / "a.txt", "a");
  fs::create_directories(d.C() / "SUB");
  // The source is found as a.txt whatever its case, while the new host name is spelled as in the
  // call.
  ASSERT_EQ(d.fs.Rename("C:\\A.TXT", "C:\\SUB\\B.TXT"), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.C() / "SUB" / "B.TXT"), "a");
  EXPECT_FALSE(fs::exists(d.C() / "a.txt"));
  EXPECT_EQ(d.fs.Rename("C:\\A.TXT", "C:\\C.TXT"), DosError::kFileNotFound);
  EXPECT_EQ(d.fs.Rename("C:\\SUB\\B.TXT", "C:\\NODIR\\C.TXT"), DosError::kPathNotFound);
}

TEST(Names, RenameNeverReplacesAnExistingName) {
  DosFixture d;
  WriteHostFile(d.C() / "A.TXT", "a");
  WriteHostFile(d.C() / "b.txt", "b");
  // The target exists as b.txt, so the check has to ignore case. A plain host rename would put a
  // second spelling beside it on a case-sensitive disk.
  EXPECT_EQ(d.fs.Rename("C:\\A.TXT", "C:\\B.TXT"), DosError::kAccessDenied);
  EXPECT_EQ(ReadHostFile(d.C() / "b.txt"), "b");
  EXPECT_EQ(ReadHostFile(d.C() / "A.TXT"), "a");
}

TEST(Names, RenameAcrossDrivesIsNotSameDevice) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "d");
  d.fs.SetDrive(test::MakeDrive('D', d.root.Path() / "d"));
  WriteHostFile(d.C() / "A.TXT", "a");
  EXPECT_EQ(d.fs.Rename("C:\\A.TXT", "D:\\A.TXT"), DosError::kNotSameDevice);
  EXPECT_EQ(d.fs.LastError(), DosError::kNotSameDevice);
  // Neither name has a full path. The first gets the current drive C:, so the two drives still
  // differ.
  EXPECT_EQ(d.fs.Rename("A.TXT", "D:A.TXT"), DosError::kNotSameDevice);
  EXPECT_TRUE(fs::exists(d.C() / "A.TXT"));
  EXPECT_FALSE(fs::exists(d.root.Path() / "d" / "A.TXT"));
}

TEST(Names, DirectoriesMayBeRenamedInPlaceOnly) {
  DosFixture d;
  fs::create_directories(d.C() / "ONE");
  fs::create_directories(d.C() / "TWO");
  EXPECT_EQ(d.fs.Rename("C:\\ONE", "C:\\UNO"), DosError::kNone);
  EXPECT_TRUE(fs::is_directory(d.C() / "UNO"));
  // A file may go to another directory, as in the test above, but a directory may only change its
  // name where it is.
  EXPECT_EQ(d.fs.Rename("C:\\UNO", "C:\\TWO\\UNO"), DosError::kAccessDenied);
}

TEST(Names, MakeAndRemoveDirectories) {
  DosFixture d;
  EXPECT_EQ(d.fs.MakeDirectory("C:\\APP"), DosError::kNone);
  // A name already taken is reported as access denied, the same code a directory that is not empty
  // gets below.
  EXPECT_EQ(d.fs.MakeDirectory("C:\\APP"), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.MakeDirectory("C:\\NO\\APP"), DosError::kPathNotFound);
  // A backslash after the new name is accepted.
  EXPECT_EQ(d.fs.MakeDirectory("C:\\APP\\BIN\\"), DosError::kNone);
  EXPECT_TRUE(fs::is_directory(d.C() / "APP" / "BIN"));
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\APP"), DosError::kAccessDenied);  // not empty
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\APP\\MISSING"), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\"), DosError::kAccessDenied);
  ASSERT_EQ(d.fs.ChangeDirectory("C:\\APP\\BIN"), DosError::kNone);
  // BIN is empty, so being the current directory is the only reason for the refusal. Stepping up
  // with .. lifts it, and the later call removes the directory.
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\APP\\BIN"), DosError::kCurrentDirectory);
  ASSERT_EQ(d.fs.ChangeDirectory(".."), DosError::kNone);
  // Drive 0 stands for the current one, and the path comes back without drive or leading
  // backslash.
  EXPECT_EQ(*d.fs.GetCurrentDirectory(0), "APP");
  EXPECT_EQ(d.fs.RemoveDirectory("BIN"), DosError::kNone);
  EXPECT_FALSE(fs::exists(d.C() / "APP" / "BIN"));
  WriteHostFile(d.C() / "FILE", "x");
  // The name exists but is a file, which counts as a path that is not there.
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\FILE"), DosError::kPathNotFound);
}

TEST(Names, CurrentDirectoryIsKeptPerDrive) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "d" / "WORK");
  fs::create_directories(d.C() / "APP");
  d.fs.SetDrive(test::MakeDrive('D', d.root.Path() / "d"));
  ASSERT_EQ(d.fs.ChangeDirectory("D:\\WORK"), DosError::kNone);
  EXPECT_EQ(d.fs.CurrentDrive(), 'C');  // changing D:'s directory does not select D:
  ASSERT_EQ(d.fs.ChangeDirectory("APP"), DosError::kNone);
  EXPECT_EQ(*d.fs.GetCurrentDirectory('C'), "APP");
  EXPECT_EQ(*d.fs.GetCurrentDirectory('D'), "WORK");
  // With no backslash after the colon, the name starts from D:'s own directory WORK, though C: is
  // the current drive.
  ASSERT_EQ(test::DosWriteFile(d.fs, "D:NOTE.TXT", "n"), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.root.Path() / "d" / "WORK" / "NOTE.TXT"), "n");
  EXPECT_EQ(d.fs.ChangeDirectory("C:\\MISSING"), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.GetCurrentDirectory('Q').Error(), DosError::kInvalidDrive);
}

TEST(Names, ACurrentDirectoryMustFitSixtyThreeCharacters) {
  DosFixture d;
  std::string dos = "C:";
  fs::path host = d.C();
  for (int i = 0; i < 8; ++i) {  // each level adds 9 characters
    dos += "\\ABCDEFGH";
    host /= "ABCDEFGH";
  }
  fs::create_directories(host);
  // Two characters for the drive and seven levels of nine make 65. The directory is reported
  // without its first backslash, hence 7 * 9 - 1 = 62.
  EXPECT_EQ(d.fs.ChangeDirectory(dos.substr(0, 2 + 7 * 9)), DosError::kNone);
  EXPECT_EQ(d.fs.GetCurrentDirectory('C')->size(), 62u);
  EXPECT_EQ(d.fs.ChangeDirectory(dos), DosError::kPathNotFound);  // 71 characters deep
  // The refused change, whose directory does exist on the host, leaves the earlier one in place.
  EXPECT_EQ(d.fs.GetCurrentDirectory('C')->size(), 62u);
}

TEST(Names, SelectDriveIgnoresAbsentDrives) {
  DosFixture d;
  // The return value is 26 even for an absent drive, so it does not tell whether the selection
  // worked; CurrentDrive does.
  EXPECT_EQ(d.fs.SelectDrive('Q'), 26);
  EXPECT_EQ(d.fs.CurrentDrive(), 'C');
  fs::create_directories(d.root.Path() / "d");
  d.fs.SetDrive(test::MakeDrive('D', d.root.Path() / "d"));
  d.fs.SelectDrive('d');
  EXPECT_EQ(d.fs.CurrentDrive(), 'D');
}

TEST(Names, TrueNameIsCanonical) {
  DosFixture d;
  fs::create_directories(d.C() / "APP");
  ASSERT_EQ(d.fs.ChangeDirectory("\\app"), DosError::kNone);
  EXPECT_EQ(*d.fs.TrueName("readme.txt"), "C:\\APP\\README.TXT");
  // Slashes are taken as backslashes, and sub is cancelled by the .. after it although no such
  // directory exists.
  EXPECT_EQ(*d.fs.TrueName("c:/app/./sub/../x.y"), "C:\\APP\\X.Y");
  // Extra .. steps stop at the root and are no error.
  EXPECT_EQ(*d.fs.TrueName("..\\..\\..\\autoexec.bat"), "C:\\AUTOEXEC.BAT");
  // Each star is filled up with question marks, eight for the name and three for the extension.
  EXPECT_EQ(*d.fs.TrueName("C:\\APP\\*.*"), "C:\\APP\\????????.???");
  EXPECT_EQ(*d.fs.TrueName("C:"), "C:\\APP");
  EXPECT_EQ(d.fs.TrueName("Q:\\X").Error(), DosError::kInvalidDrive);
  // The plus sign is not allowed in a DOS name, and in a directory part that is a path error.
  EXPECT_EQ(d.fs.TrueName("C:\\BAD+NAME\\X").Error(), DosError::kPathNotFound);
}

TEST(Names, UniqueFilesGetFreshNames) {
  DosFixture d;
  fs::create_directories(d.C() / "TMP");
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    auto u = d.fs.CreateUnique("C:\\TMP\\");
    ASSERT_TRUE(u.Ok());
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    ASSERT_EQ(u->path.rfind("C:\\TMP\\", 0), 0u) << u->path;
    std::string name = u->path.substr(7);
    EXPECT_EQ(name.size(), 8u);
    EXPECT_TRUE(ToFcbName(name, false).has_value()) << name;
    EXPECT_TRUE(fs::is_regular_file(d.C() / "TMP" / name));
    // The set drops duplicates, so it holds five names at the end only if all five were different.
    names.insert(name);
    d.fs.Close(u->handle);
  }
  EXPECT_EQ(names.size(), 5u);
  // An empty path means the current directory, here the root of C:.
  auto here = d.fs.CreateUnique("");
  ASSERT_TRUE(here.Ok());
  EXPECT_EQ(here->path.rfind("C:\\", 0), 0u);
  d.fs.Close(here->handle);
  EXPECT_EQ(d.fs.CreateUnique("C:\\NODIR\\").Error(), DosError::kPathNotFound);
}

}  // namespace
}  // namespace qm
