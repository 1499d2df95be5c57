/*
 * Searches a drive's host directory by pattern and attribute mask and compares what FindFirst and
 * FindNext deliver. FindFirst fills a FindData with the first match, and the same record is handed
 * to FindNext for the following ones, so it has to live as long as the search. Most tests share
 * the FindMasks files, which differ in their attributes; the volume label test sets up its own
 * drive. Expected lists are compared in order, so the sequence of the names is part of the check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::WriteHostFile;

// FindFirst already delivers a match, so the name is taken before FindNext is asked. Any error of
// FindFirst gives an empty list, which is why the error codes have a test of their own.
std::vector<std::string> FindAll(DosFileSystem& dos, const std::string& pattern, std::uint8_t mask) {
  std::vector<std::string> names;
  FindData data;
  if (dos.FindFirst(pattern, mask, data) != DosError::kNone) return names;
  do {
    names.push_back(data.entry.name);
  } while (dos.FindNext(data) == DosError::kNone);
  return names;
}

class FindMasks : public ::testing::Test {
 protected:
  // The files are made on the host first, then given their attributes through the DOS call, which
  // needs them to exist. PLAIN.TXT and README keep what a new host file has.
  FindMasks() {
    WriteHostFile(d.C() / "PLAIN.TXT", "12345");
    WriteHostFile(d.C() / "README", "r");
    WriteHostFile(d.C() / "HIDDEN.TXT", "h");
    WriteHostFile(d.C() / "SYSTEM.SYS", "s");
    WriteHostFile(d.C() / "RDONLY.TXT", "o");
    fs::create_directories(d.C() / "SUBDIR");
    xattr = test::XattrSupported(d.C());
    d.fs.SetAttributes("C:\\HIDDEN.TXT", kDosAttrHidden | kDosAttrArchive);
    d.fs.SetAttributes("C:\\SYSTEM.SYS", kDosAttrSystem | kDosAttrArchive);
    d.fs.SetAttributes("C:\\RDONLY.TXT", kDosAttrReadOnly | kDosAttrArchive);
  }
  DosFixture d;
  bool xattr = false;
};

TEST_F(FindMasks, NormalFilesAlwaysSpecialOnesOnRequest) {
  // The expected lists rest on the hidden and system attributes set in the constructor, so the
  // test is skipped where the host directory takes no user extended attributes.
  if (!xattr) GTEST_SKIP() << "no user extended attributes here";
  using V = std::vector<std::string>;
  // With mask 0 the read-only file is listed like a plain one; hidden files, system files and
  // directories each need their own bit.
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", 0), (V{"PLAIN.TXT", "RDONLY.TXT", "README"}));
  // Read-only and archive in the mask change nothing: the list is the same as for 0.
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", kDosAttrReadOnly | kDosAttrArchive),
            (V{"PLAIN.TXT", "RDONLY.TXT", "README"}));
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", kDosAttrHidden),
            (V{"HIDDEN.TXT", "PLAIN.TXT", "RDONLY.TXT", "README"}));
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", kDosAttrSystem),
            (V{"PLAIN.TXT", "RDONLY.TXT", "README", "SYSTEM.SYS"}));
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", kDosAttrDirectory),
            (V{"PLAIN.TXT", "RDONLY.TXT", "README", "SUBDIR"}));
  // 0x16 joins the hidden (0x02), system (0x04) and directory (0x10) bits, so the list is
  // everything the fixture made.
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", 0x16),
            (V{"HIDDEN.TXT", "PLAIN.TXT", "RDONLY.TXT", "README", "SUBDIR", "SYSTEM.SYS"}));
  // A star without a dot matches only names with no extension, unlike *.* above, which takes both
  // sorts.
  EXPECT_EQ(FindAll(d.fs, "C:\\*", 0x16), (V{"README", "SUBDIR"}));
  EXPECT_EQ(FindAll(d.fs, "C:\\*.TXT", 0x16), (V{"HIDDEN.TXT", "PLAIN.TXT", "RDONLY.TXT"}));
}

TEST_F(FindMasks, RecordsCarryAttributeSizeAndStamp) {
  FindData data;
  // The pattern is in lower case, yet the record carries the name in upper case.
  ASSERT_EQ(d.fs.FindFirst("c:\\plain.txt", 0, data), DosError::kNone);
  EXPECT_EQ(data.entry.name, "PLAIN.TXT");
  EXPECT_EQ(data.entry.size, 5u);
  EXPECT_EQ(data.entry.attribute, kDosAttrArchive);
  auto mtime = fs::last_write_time(d.C() / "PLAIN.TXT");
  // The host time is moved from the file clock to the system clock and cut to whole seconds, the
  // form DosDateTimeFromHost takes.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(mtime).time_since_epoch());
  EXPECT_EQ(data.entry.stamp, DosDateTimeFromHost(static_cast<std::time_t>(seconds.count())));
  // A pattern without wildcards has one match, so the search is over at once.
  EXPECT_EQ(d.fs.FindNext(data), DosError::kNoMoreFiles);
  ASSERT_EQ(d.fs.FindFirst("C:\\RDONLY.TXT", 0, data), DosError::kNone);
  EXPECT_EQ(data.entry.attribute, kDosAttrReadOnly | kDosAttrArchive);
  ASSERT_EQ(d.fs.FindFirst("C:\\SUBDIR", kDosAttrDirectory, data), DosError::kNone);
  EXPECT_EQ(data.entry.attribute, kDosAttrDirectory);
  EXPECT_EQ(data.entry.size, 0u);
}

TEST_F(FindMasks, DotEntriesAppearInSubdirectories) {
  WriteHostFile(d.C() / "SUBDIR" / "INNER.DAT", "i");
  using V = std::vector<std::string>;
  // The dot entries count as directories: they come first when the directory bit is set and are
  // left out with mask 0.
  EXPECT_EQ(FindAll(d.fs, "C:\\SUBDIR\\*.*", kDosAttrDirectory), (V{".", "..", "INNER.DAT"}));
  EXPECT_EQ(FindAll(d.fs, "C:\\SUBDIR\\*.*", 0), (V{"INNER.DAT"}));
  // Not in the root.
  for (const std::string& n : FindAll(d.fs, "C:\\*.*", kDosAttrDirectory)) EXPECT_NE(n[0], '.');
  FindData data;
  ASSERT_EQ(d.fs.FindFirst("C:\\SUBDIR\\*.*", kDosAttrDirectory, data), DosError::kNone);
  EXPECT_EQ(data.entry.attribute, kDosAttrDirectory);
}

TEST_F(FindMasks, FailuresAreDosErrors) {
  FindData data;
  // An existing directory without a match reports no more files, while a missing directory or
  // drive has its own error.
  EXPECT_EQ(d.fs.FindFirst("C:\\*.XYZ", 0x16, data), DosError::kNoMoreFiles);
  EXPECT_EQ(d.fs.FindFirst("C:\\NODIR\\*.*", 0x16, data), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.FindFirst("Q:\\*.*", 0x16, data), DosError::kInvalidDrive);
  // The record was last used by a FindFirst that failed; going on with it ends the search and does
  // not bring up an older one.
  EXPECT_EQ(d.fs.FindNext(data), DosError::kNoMoreFiles);
}

TEST_F(FindMasks, TwoSearchesRunSideBySide) {
  FindData outer;
  FindData inner;
  ASSERT_EQ(d.fs.FindFirst("C:\\*.TXT", 0, outer), DosError::kNone);
  ASSERT_EQ(d.fs.FindFirst("C:\\README", 0, inner), DosError::kNone);
  // Moving the outer search from PLAIN.TXT to RDONLY.TXT must leave the inner record alone, as
  // each search keeps its place in its own FindData.
  ASSERT_EQ(d.fs.FindNext(outer), DosError::kNone);
  EXPECT_EQ(inner.entry.name, "README");
  EXPECT_EQ(outer.entry.name, "RDONLY.TXT");
}

TEST(FindVolume, TheLabelAnswersOnlyTheVolumeMask) {
  DosFixture d;
  WriteHostFile(d.C() / "FILE.TXT", "x");
  HostDrive drive = test::MakeDrive('C', d.C());
  drive.label = "ms-ramdrive";
  d.fs.SetDrive(drive);
  FindData data;
  ASSERT_EQ(d.fs.FindFirst("C:\\*.*", kDosAttrVolume, data), DosError::kNone);
  // The label is put in upper case and split after the eighth character: MS-RAMDR and IVE.
  EXPECT_EQ(data.entry.name, "MS-RAMDR.IVE");  // eleven characters shown as 8.3
  EXPECT_EQ(data.entry.attribute, kDosAttrVolume);
  EXPECT_EQ(d.fs.FindNext(data), DosError::kNoMoreFiles);
  EXPECT_EQ(FindAll(d.fs, "C:\\*.*", 0x16), (std::vector<std::string>{"FILE.TXT"}));
  // VolumeLabel gives the label without the dot. The first star opens the result, and the optional
  // inside it tells whether there is a label.
  EXPECT_EQ(*d.fs.VolumeLabel('C'), std::optional<std::string>("MS-RAMDRIVE"));
  // Short labels have no dot.
  drive.label = "Disk1";
  d.fs.SetDrive(drive);
  ASSERT_EQ(d.fs.FindFirst("C:\\*.*", kDosAttrVolume, data), DosError::kNone);
  EXPECT_EQ(data.entry.name, "DISK1");
  // Blanks inside a long label stay where they are.
  drive.label = "PC-KWIK DR";
  d.fs.SetDrive(drive);
  ASSERT_EQ(d.fs.FindFirst("C:\\*.*", kDosAttrVolume, data), DosError::kNone);
  // The blank is the eighth character, so it stays in front of the dot and DR becomes the
  // extension.
  EXPECT_EQ(data.entry.name, "PC-KWIK .DR");
  // No label: nothing found.
  drive.label.reset();
  d.fs.SetDrive(drive);
  EXPECT_EQ(d.fs.FindFirst("C:\\*.*", kDosAttrVolume, data), DosError::kNoMoreFiles);
  // A drive without a label is a successful call holding nullopt, not an error.
  EXPECT_EQ(*d.fs.VolumeLabel('C'), std::nullopt);
}

}  // namespace
}  // namespace qm
