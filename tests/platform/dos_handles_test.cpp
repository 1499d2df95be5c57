/*
 * Drives the handle calls of the DOS file system, from open and create through read, write and
 * seek to close, and checks the results against the files on the host. An open or create yields a
 * handle that the later calls take, and each handle has its own position and access mode. Failures
 * come back as DOS error codes in the result, and the last one can also be asked for afterwards.
 * Further tests cover the limit of the handle table, file stamps, the NUL device and read-only
 * drives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::ReadHostFile;

// Only a view of the string's bytes, with no copy. It may be used on a temporary inside one call,
// as in Write(*h, Bytes("x")), but must not be kept after that statement.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(Handles, CreateWriteSeekRead) {
  DosFixture d;
  auto h = d.fs.Create("C:\\DATA.BIN");
  ASSERT_TRUE(h.Ok());
  EXPECT_GE(*h, 5);  // 0-4 are the standard devices
  EXPECT_EQ(*d.fs.Write(*h, Bytes("hello world")), 11u);
  // The write left the position at 11, so it has to be moved back before there is anything to
  // read.
  EXPECT_EQ(*d.fs.Seek(*h, 6, DosSeek::kFromStart), 6u);
  std::uint8_t buffer[16] = {};
  // Sixteen bytes are asked for but only 11 - 6 = 5 are left; a short count is no error.
  EXPECT_EQ(*d.fs.Read(*h, std::span(buffer, 16)), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "world");
  EXPECT_EQ(*d.fs.Read(*h, std::span(buffer, 16)), 0u);  // at the end
  // Seek returns the new position from the start of the file: 11 - 5 = 6, then 6 + 2 = 8, then the
  // end at 11.
  EXPECT_EQ(*d.fs.Seek(*h, -5, DosSeek::kFromEnd), 6u);
  EXPECT_EQ(*d.fs.Seek(*h, 2, DosSeek::kFromCurrent), 8u);
  EXPECT_EQ(*d.fs.Seek(*h, 0, DosSeek::kFromEnd), 11u);
  EXPECT_EQ(d.fs.Close(*h), DosError::kNone);
  EXPECT_EQ(ReadHostFile(d.C() / "DATA.BIN"), "hello world");
}

TEST(Handles, WritingZeroBytesCutsOrExtendsTheFile) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\DATA.BIN", "0123456789"), DosError::kNone);
  auto h = d.fs.Open("C:\\DATA.BIN", DosAccess::kReadWrite);
  ASSERT_TRUE(h.Ok());
  ASSERT_EQ(*d.fs.Seek(*h, 4, DosSeek::kFromStart), 4u);
  // An empty write sets the file size to the current position, here cutting ten bytes to four.
  EXPECT_EQ(*d.fs.Write(*h, {}), 0u);
  EXPECT_EQ(*d.fs.Seek(*h, 0, DosSeek::kFromEnd), 4u);
  ASSERT_EQ(*d.fs.Seek(*h, 6, DosSeek::kFromStart), 6u);
  // The position is now 6, two past the end, so the same empty write makes the file longer with
  // zero bytes.
  EXPECT_EQ(*d.fs.Write(*h, {}), 0u);
  d.fs.Close(*h);
  // The length is given because the text contains zero bytes; without it the string would end
  // after "0123".
  EXPECT_EQ(ReadHostFile(d.C() / "DATA.BIN"), std::string("0123\0\0", 6));
}

TEST(Handles, WritingPastTheEndFillsTheGapWithZeros) {
  DosFixture d;
  auto h = d.fs.Create("C:\\GAP.BIN");
  ASSERT_TRUE(h.Ok());
  // Seeking past the end is allowed and yields the new position; the gap is filled by the write
  // that follows.
  ASSERT_EQ(*d.fs.Seek(*h, 3, DosSeek::kFromStart), 3u);
  EXPECT_EQ(*d.fs.Write(*h, Bytes("x")), 1u);
  d.fs.Close(*h);
  EXPECT_EQ(ReadHostFile(d.C() / "GAP.BIN"), std::string("\0\0\0x", 4));
}

TEST(Handles, SeekBeforeTheStartIsRefusedAndKeepsThePosition) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\DATA.BIN", "abc"), DosError::kNone);
  auto h = d.fs.Open("C:\\DATA.BIN", DosAccess::kRead);
  ASSERT_TRUE(h.Ok());
  ASSERT_EQ(*d.fs.Seek(*h, 1, DosSeek::kFromStart), 1u);
  // Both targets lie one before the start: 1 - 2 = -1 here and 3 - 4 = -1 from the end.
  EXPECT_EQ(d.fs.Seek(*h, -2, DosSeek::kFromCurrent).Error(), DosError::kSeekError);
  EXPECT_EQ(d.fs.Seek(*h, -4, DosSeek::kFromEnd).Error(), DosError::kSeekError);
  // A move by 0 from the current position only asks where it is, and it is still 1.
  EXPECT_EQ(*d.fs.Seek(*h, 0, DosSeek::kFromCurrent), 1u);
  d.fs.Close(*h);
}

TEST(Handles, AccessModesAreEnforced) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\DATA.BIN", "abc"), DosError::kNone);
  auto r = d.fs.Open("C:\\DATA.BIN", DosAccess::kRead);
  auto w = d.fs.Open("C:\\DATA.BIN", DosAccess::kWrite);
  ASSERT_TRUE(r.Ok());
  ASSERT_TRUE(w.Ok());
  // The access mode belongs to the handle: the same file is open twice, and each handle refuses
  // what it was not opened for.
  EXPECT_EQ(d.fs.Write(*r, Bytes("x")).Error(), DosError::kAccessDenied);
  std::uint8_t buffer[4];
  EXPECT_EQ(d.fs.Read(*w, buffer).Error(), DosError::kAccessDenied);
  // 3 is none of the three modes used here and is refused with an error of its own, although the
  // file exists.
  EXPECT_EQ(d.fs.Open("C:\\DATA.BIN", static_cast<DosAccess>(3)).Error(), DosError::kInvalidAccess);
  d.fs.Close(*r);
  d.fs.Close(*w);
}

TEST(Handles, OpenErrorsAreDosErrors) {
  DosFixture d;
  ASSERT_EQ(d.fs.MakeDirectory("C:\\DIR"), DosError::kNone);
  EXPECT_EQ(d.fs.Open("C:\\MISSING.TXT", DosAccess::kRead).Error(), DosError::kFileNotFound);
  // A missing directory on the way is told apart from a missing file in an existing directory.
  EXPECT_EQ(d.fs.Open("C:\\NODIR\\FILE.TXT", DosAccess::kRead).Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.Open("C:\\DIR", DosAccess::kRead).Error(), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Open("Q:\\FILE.TXT", DosAccess::kRead).Error(), DosError::kInvalidDrive);
  // Both queries report the failure of the call just before them.
  EXPECT_EQ(d.fs.LastError(), DosError::kInvalidDrive);
  EXPECT_EQ(d.fs.GetExtendedError().code, DosError::kInvalidDrive);
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "f"), DosError::kNone);
  EXPECT_EQ(d.fs.Open("C:\\FILE.TXT\\", DosAccess::kRead).Error(), DosError::kPathNotFound);
  EXPECT_EQ(d.fs.Delete("C:\\FILE.TXT\\"), DosError::kPathNotFound);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\DIR\\"), kDosAttrDirectory);
  EXPECT_EQ(d.fs.Close(42), DosError::kInvalidHandle);
  // Handle 1 is one of the standard devices, which Close refuses just like a number that was never
  // opened.
  EXPECT_EQ(d.fs.Close(1), DosError::kInvalidHandle);
  EXPECT_EQ(d.fs.LastError(), DosError::kInvalidHandle);
}

TEST(Handles, CreateNewRefusesAnExistingFile) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\DATA.BIN", "keep"), DosError::kNone);
  // The refusal must come before the file is emptied, as the contents are checked next.
  EXPECT_EQ(d.fs.CreateNew("C:\\DATA.BIN").Error(), DosError::kFileExists);
  EXPECT_EQ(ReadHostFile(d.C() / "DATA.BIN"), "keep");
  auto h = d.fs.CreateNew("C:\\OTHER.BIN");
  ASSERT_TRUE(h.Ok());
  d.fs.Close(*h);
  // Create truncates.
  auto t = d.fs.Create("C:\\DATA.BIN");
  ASSERT_TRUE(t.Ok());
  d.fs.Close(*t);
  EXPECT_EQ(ReadHostFile(d.C() / "DATA.BIN"), "");
}

TEST(Handles, TheHandleTableHasALimit) {
  DosFileSystemOptions options;
  // The limit counts the handle numbers from 0, so the five standard devices use up part of it.
  options.maxHandles = 8;  // handles 5, 6 and 7
  DosFixture d(options);
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\DATA.BIN", "x"), DosError::kNone);
  std::vector<DosHandle> open;
  for (int i = 0; i < 3; ++i) {
    auto h = d.fs.Open("C:\\DATA.BIN", DosAccess::kRead);
    ASSERT_TRUE(h.Ok());
    open.push_back(*h);
  }
  EXPECT_EQ(open, (std::vector<DosHandle>{5, 6, 7}));
  EXPECT_EQ(d.fs.Open("C:\\DATA.BIN", DosAccess::kRead).Error(), DosError::kTooManyOpenFiles);
  EXPECT_EQ(d.fs.Create("C:\\MORE.BIN").Error(), DosError::kTooManyOpenFiles);
  // A full table has to be noticed before the host file is made, or the failed create would leave
  // an empty file.
  EXPECT_FALSE(fs::exists(d.C() / "MORE.BIN"));
  ASSERT_EQ(d.fs.Close(6), DosError::kNone);
  // A closed number is given out again, so an old copy of handle 6 would now mean the new file.
  EXPECT_EQ(*d.fs.Open("C:\\DATA.BIN", DosAccess::kRead), 6);  // the lowest free handle
  EXPECT_EQ(d.fs.OpenHandleCount(), 3u);
}

TEST(Handles, FileTimeRoundTripAndSurvivesLaterWrites) {
  DosFixture d;
  auto h = d.fs.Create("C:\\STAMP.TXT");
  ASSERT_TRUE(h.Ok());
  // The seconds are even because a DOS stamp holds them in steps of two.
  DosDateTime stamp = *PackDosDateTime(1993, 7, 14, 9, 30, 24);
  ASSERT_EQ(d.fs.SetFileTime(*h, stamp), DosError::kNone);
  EXPECT_EQ(*d.fs.GetFileTime(*h), stamp);
  // A write would normally give the file a new time; a stamp that was set must outlast both this
  // write and the close.
  EXPECT_EQ(*d.fs.Write(*h, Bytes("data")), 4u);
  EXPECT_EQ(*d.fs.GetFileTime(*h), stamp);
  ASSERT_EQ(d.fs.Close(*h), DosError::kNone);
  auto r = d.fs.Open("C:\\STAMP.TXT", DosAccess::kRead);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(*d.fs.GetFileTime(*r), stamp);
  // In the packed date 0x0020 the month is 1 and the day 0, which is no date.
  EXPECT_EQ(d.fs.SetFileTime(*r, DosDateTime{0x0020, 0}), DosError::kInvalidData);  // day 0
  d.fs.Close(*r);
  FindData data;
  // The search sees the stamp as well, so it is kept with the file and not just with the handle.
  ASSERT_EQ(d.fs.FindFirst("C:\\STAMP.TXT", 0, data), DosError::kNone);
  EXPECT_EQ(data.entry.stamp, stamp);
}

TEST(Handles, TheNulDeviceSwallowsWritesAndReadsNothing) {
  DosFixture d;
  auto h = d.fs.Open("NUL", DosAccess::kReadWrite);
  ASSERT_TRUE(h.Ok());
  EXPECT_EQ(*d.fs.Write(*h, Bytes("gone")), 4u);
  std::uint8_t buffer[4];
  EXPECT_EQ(*d.fs.Read(*h, buffer), 0u);
  d.fs.Close(*h);
  // ANYDIR does not exist and the name has an extension, yet the create works: NUL is recognised
  // by its base name before the directory matters.
  auto c = d.fs.Create("C:\\ANYDIR\\NUL.TXT");
  ASSERT_TRUE(c.Ok());
  d.fs.Close(*c);
  EXPECT_FALSE(fs::exists(d.C() / "NUL"));
  EXPECT_FALSE(fs::exists(d.C() / "NUL.TXT"));
  // Other devices are not files on the host.
  EXPECT_EQ(d.fs.Create("C:\\CON").Error(), DosError::kAccessDenied);
  EXPECT_FALSE(fs::exists(d.C() / "CON"));
}

TEST(Handles, CdRomDrivesAreReadOnly) {
  DosFixture d;
  fs::create_directories(d.root.Path() / "cd");
  test::WriteHostFile(d.root.Path() / "cd" / "SETUP.EXE", "MZ");
  // The drive kind alone makes it read-only; the host directory beneath can be written, as the
  // line above did.
  d.fs.SetDrive(test::MakeDrive('E', d.root.Path() / "cd", DriveKind::kCdRom));
  EXPECT_EQ(*test::DosReadFile(d.fs, "E:\\SETUP.EXE"), "MZ");
  EXPECT_EQ(d.fs.Open("E:\\SETUP.EXE", DosAccess::kWrite).Error(), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Create("E:\\NEW.TXT").Error(), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Delete("E:\\SETUP.EXE"), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.MakeDirectory("E:\\DIR"), DosError::kAccessDenied);
  EXPECT_FALSE(fs::exists(d.root.Path() / "cd" / "NEW.TXT"));
}

}  // namespace
}  // namespace qm
