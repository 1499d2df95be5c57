// DOS paths must reach only what lies inside their drive's host folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::ReadHostFile;
using test::WriteHostFile;

// Puts files beside the drive folder that a wrongly resolved path would reach, and a small tree
// inside it. GoogleTest builds a new fixture for each test, so links and files made in one do not
// show in another.
class Confinement : public ::testing::Test {
 protected:
  Confinement() {
    // A secret next to the drive, and one at a host-absolute path.
    WriteHostFile(d.root.Path() / "secret.txt", "outside");
    WriteHostFile(d.root.Path() / "etc" / "passwd", "outside");
    // The host names are in mixed case, so on a case-sensitive host they are found only if the
    // lookup ignores case.
    WriteHostFile(d.C() / "Inside.Txt", "inside");
    fs::create_directories(d.C() / "Sub" / "Deeper");
  }
  DosFixture d;
};

TEST_F(Confinement, MixedCaseResolvesToTheHostName) {
  auto text = test::DosReadFile(d.fs, "c:\\INSIDE.txt");
  ASSERT_TRUE(text.Ok());
  EXPECT_EQ(*text, "inside");
  EXPECT_EQ(d.fs.ChangeDirectory("c:\\sub\\DEEPER"), DosError::kNone);
  // The answer is in upper case and has neither drive nor leading backslash, although the host
  // folders are Sub and Deeper.
  EXPECT_EQ(*d.fs.GetCurrentDirectory('C'), "SUB\\DEEPER");
}

TEST_F(Confinement, DotDotStopsAtTheRoot) {
  ASSERT_EQ(d.fs.ChangeDirectory("C:\\SUB"), DosError::kNone);
  // The first .. leads from SUB to the root and the second has no further effect, so this asks for
  // C:\SECRET.TXT. In the next line it is the directory ETC that is missing, hence the other
  // error.
  EXPECT_EQ(test::DosReadFile(d.fs, "..\\..\\SECRET.TXT").Error(), DosError::kFileNotFound);
  EXPECT_EQ(test::DosReadFile(d.fs, "..\\..\\etc\\passwd").Error(), DosError::kPathNotFound);
  EXPECT_EQ(*test::DosReadFile(d.fs, "..\\..\\..\\INSIDE.TXT"), "inside");
  // A file created through ".." lands inside the root.
  ASSERT_EQ(test::DosWriteFile(d.fs, "..\\..\\..\\SECRET.TXT", "dos"), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.root.Path() / "secret.txt"), "outside");
  EXPECT_EQ(ReadHostFile(d.C() / "SECRET.TXT"), "dos");
}

TEST_F(Confinement, AbsoluteHostPathsStayOnTheDrive) {
  std::string host = (d.root.Path() / "secret.txt").string();
  EXPECT_FALSE(test::DosReadFile(d.fs, host).Ok());
  // A leading slash means the root of the current drive, so this is C:\ETC\PASSWD. Creating /etc
  // below lands in the drive for the same reason.
  EXPECT_EQ(test::DosReadFile(d.fs, "/etc/passwd").Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.MakeDirectory("/etc"), DosError::kNone);
  EXPECT_TRUE(fs::is_directory(d.C() / "ETC"));
}

TEST_F(Confinement, LinksLeadingOutAreMissingPaths) {
  fs::create_symlink(d.root.Path() / "secret.txt", d.C() / "OUT.TXT");
  fs::create_directory_symlink(d.root.Path() / "etc", d.C() / "OUTDIR");
  // A relative target is covered too: it has to be resolved from the link's own folder before it
  // can be judged.
  fs::create_symlink("../secret.txt", d.C() / "REL.TXT");
  EXPECT_EQ(test::DosReadFile(d.fs, "C:\\OUT.TXT").Error(), DosError::kFileNotFound);
  EXPECT_EQ(test::DosReadFile(d.fs, "C:\\REL.TXT").Error(), DosError::kFileNotFound);
  EXPECT_EQ(test::DosReadFile(d.fs, "C:\\OUTDIR\\PASSWD").Error(), DosError::kPathNotFound);
  // A link used as a directory gives the path error, one used as a file the file error, just as if
  // the names did not exist.
  EXPECT_EQ(d.fs.ChangeDirectory("C:\\OUTDIR"), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.GetAttributes("C:\\OUT.TXT").Error(), DosError::kFileNotFound);
  // Writing through the link neither follows it nor replaces it.
  EXPECT_EQ(test::DosWriteFile(d.fs, "C:\\OUT.TXT", "x"), DosError::kAccessDenied);
  // Reads call the name missing, yet for creation it counts as taken, so a new file cannot
  // silently replace the link.
  EXPECT_EQ(d.fs.CreateNew("C:\\OUT.TXT").Error(), DosError::kFileExists);
  EXPECT_EQ(test::DosWriteFile(d.fs, "C:\\OUTDIR\\PASSWD", "x"), DosError::kPathNotFound);
  EXPECT_EQ(ReadHostFile(d.root.Path() / "secret.txt"), "outside");
  EXPECT_EQ(ReadHostFile(d.root.Path() / "etc" / "passwd"), "outside");
  // Search does not show them either.
  FindData data;
  // 0x16 is hidden 0x02, system 0x04 and directory 0x10, so OUTDIR would be listed if links
  // leading out were shown.
  EXPECT_EQ(d.fs.FindFirst("C:\\OUT*.*", 0x16, data), DosError::kNoMoreFiles);
}

TEST_F(Confinement, LinksInsideTheRootAreFollowed) {
  fs::create_symlink("Inside.Txt", d.C() / "ALIAS.TXT");
  fs::create_directory_symlink(d.C() / "Sub", d.C() / "LINKDIR");
  EXPECT_EQ(*test::DosReadFile(d.fs, "C:\\ALIAS.TXT"), "inside");
  EXPECT_EQ(d.fs.ChangeDirectory("C:\\LINKDIR\\DEEPER"), DosError::kNone);
  // Creating through the link puts the file in the real folder Sub, which is where the host check
  // looks.
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\LINKDIR\\NEW.TXT", "n"), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.C() / "Sub" / "NEW.TXT"), "n");
}

TEST_F(Confinement, ARootThatIsItselfALinkStillConfines) {
  test::TempDir other;
  fs::create_directory_symlink(d.C(), other / "drive");
  // This object hides the namespace alias of the same name, but a name before :: is looked up
  // among namespaces and types only, so fs::create_symlink below still means the library.
  DosFileSystem fs;
  fs.SetDrive(test::MakeDrive('D', other / "drive"));
  // The root has to be resolved before paths are compared with it. Against the unresolved link,
  // the real location of this file would seem to lie outside.
  EXPECT_EQ(*test::DosReadFile(fs, "D:\\INSIDE.TXT"), "inside");
  fs::create_symlink(d.root.Path() / "secret.txt", d.C() / "OUT.TXT");
  EXPECT_EQ(test::DosReadFile(fs, "D:\\OUT.TXT").Error(), DosError::kFileNotFound);
}

TEST_F(Confinement, WildcardsAndBadNamesNeverReachTheHost) {
  WriteHostFile(d.C() / "A.TXT", "a");
  EXPECT_EQ(test::DosReadFile(d.fs, "C:\\*.TXT").Error(), DosError::kFileNotFound);
  // A.TXT fits this pattern. It survives because the single-file calls do not expand wildcards.
  EXPECT_EQ(d.fs.Delete("C:\\?.TXT"), DosError::kFileNotFound);
  EXPECT_TRUE(fs::exists(d.C() / "A.TXT"));
  EXPECT_EQ(d.fs.Create("C:\\*.TXT").Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.MakeDirectory("C:\\S*"), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.ChangeDirectory("C:\\S*"), DosError::kPathNotFound);
}

TEST_F(Confinement, OverLongNamesAreRefusedNotTruncated) {
  EXPECT_EQ(d.fs.Create("C:\\LONGFILENAME.TXT").Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.Create("C:\\FILE.TEXT").Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.MakeDirectory("C:\\DIRECTORYNAME"), DosError::kPathNotFound);
  // These are the names that cutting to 8.3 would have produced.
  EXPECT_FALSE(fs::exists(d.C() / "LONGFILE.TXT"));
  EXPECT_FALSE(fs::exists(d.C() / "FILE.TEX"));
  EXPECT_FALSE(fs::exists(d.C() / "DIRECTOR"));
}

TEST_F(Confinement, HostNamesThatAreNot83AreInvisible) {
  WriteHostFile(d.C() / "Long File Name.txt", "x");
  WriteHostFile(d.C() / "archive.tar.gz", "x");
  FindData data;
  ASSERT_EQ(d.fs.FindFirst("C:\\*.*", 0x16, data), DosError::kNone);
  std::vector<std::string> names{data.entry.name};
  while (d.fs.FindNext(data) == DosError::kNone) names.push_back(data.entry.name);
  // The comparison fixes the order as well as the names, and the root lists no dot entries.
  EXPECT_EQ(names, (std::vector<std::string>{"INSIDE.TXT", "SUB"}));
}

TEST_F(Confinement, NewNamesAreUpperCase) {
  ASSERT_EQ(test::DosWriteFile(d.fs, "c:\\sub\\newfile.txt", "x"), DosError::kNone);
  ASSERT_EQ(d.fs.MakeDirectory("c:\\sub\\newdir"), DosError::kNone);
  EXPECT_TRUE(fs::is_regular_file(d.C() / "Sub" / "NEWFILE.TXT"));
  EXPECT_TRUE(fs::is_directory(d.C() / "Sub" / "NEWDIR"));
  // An existing host name keeps its case when rewritten.
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\INSIDE.TXT", "again"), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.C() / "Inside.Txt"), "again");
  // On a case-sensitive host this would be a second file beside Inside.Txt.
  EXPECT_FALSE(fs::exists(d.C() / "INSIDE.TXT"));
}

TEST_F(Confinement, ACurrentDirectorySwappedForALinkLeadsNowhere) {
  ASSERT_EQ(d.fs.ChangeDirectory("C:\\SUB"), DosError::kNone);
  fs::remove_all(d.C() / "Sub");
  // SUB now leads to the folder that does hold secret.txt. The current directory therefore has to
  // be checked again on each use, not just when it was set.
  fs::create_directory_symlink(d.root.Path(), d.C() / "SUB");
  EXPECT_EQ(test::DosReadFile(d.fs, "SECRET.TXT").Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.Create("SECRET.TXT").Error(), DosError::kPathNotFound);
  EXPECT_EQ(ReadHostFile(d.root.Path() / "secret.txt"), "outside");
}

TEST_F(Confinement, OfTwoSpellingsTheUpperCaseOneIsUsed) {
  WriteHostFile(d.C() / "twice.txt", "lower");
  WriteHostFile(d.C() / "TWICE.TXT", "upper");
  EXPECT_EQ(*test::DosReadFile(d.fs, "C:\\Twice.Txt"), "upper");
  FindData data;
  ASSERT_EQ(d.fs.FindFirst("C:\\TWICE.*", 0, data), DosError::kNone);
  EXPECT_EQ(data.entry.name, "TWICE.TXT");
  EXPECT_EQ(data.entry.size, 5u);
  // Two host files that share one DOS name appear once in a search.
  EXPECT_EQ(d.fs.FindNext(data), DosError::kNoMoreFiles);
}

TEST_F(Confinement, HostPathsAreRealAndInside) {
  fs::create_symlink("Inside.Txt", d.C() / "ALIAS.TXT");
  fs::create_symlink(d.root.Path() / "secret.txt", d.C() / "OUT.TXT");
  // The temporary folder may itself lie behind a link, so the expected path is resolved in the
  // same way as the answer.
  auto real = fs::canonical(d.C() / "Inside.Txt");
  EXPECT_EQ(*d.fs.HostPath("c:\\inside.txt"), real);
  EXPECT_EQ(*d.fs.HostPath("C:\\ALIAS.TXT"), real);
  EXPECT_EQ(*d.fs.HostPath("C:\\SUB\\DEEPER"), fs::canonical(d.C() / "Sub" / "Deeper"));
  EXPECT_EQ(*d.fs.HostPath("C:\\"), fs::canonical(d.C()));
  EXPECT_EQ(d.fs.HostPath("C:\\OUT.TXT").Error(), DosError::kFileNotFound);
  EXPECT_EQ(d.fs.HostPath("C:\\NO\\X").Error(), DosError::kPathNotFound);
}

TEST_F(Confinement, HostFifosAndDevicesAreInvisible) {
  // An ordinary open for reading would wait until a writer appears, so the kind of file has to be
  // known before that could happen.
  ASSERT_EQ(::mkfifo((d.C() / "PIPE").c_str(), 0666), 0);
  EXPECT_EQ(d.fs.Open("C:\\PIPE", DosAccess::kRead).Error(), DosError::kFileNotFound);
}

}  // namespace
}  // namespace qm
