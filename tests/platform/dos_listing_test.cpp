// The kept listings behind case-blind lookups: a name created on the host
// after a lookup is found once the directory has changed, the file system's
// own creates, renames and deletes keep the listing true, and a second host
// spelling of a deleted name comes to light.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::ReadHostFile;
using test::WriteHostFile;

// Gives the directory a change stamp no earlier one can equal.
void StampDirectory(const fs::path& directory, long seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

TEST(Listings, AHostNameMadeAfterALookupIsFoundOnceTheDirectoryChanged) {
  DosFixture d;
  EXPECT_FALSE(d.fs.GetAttributes("C:\\LATE.TXT"));  // lists C:\ and keeps it
  WriteHostFile(d.C() / "late.txt", "late");
  StampDirectory(d.C(), 1000000);
  EXPECT_TRUE(d.fs.GetAttributes("C:\\LATE.TXT"));
}

TEST(Listings, OwnCreatesRenamesAndDeletesKeepTheListingTrue) {
  DosFixture d;
  WriteHostFile(d.C() / "keep.txt", "k");
  EXPECT_TRUE(d.fs.GetAttributes("C:\\KEEP.TXT"));
  DosResult<DosHandle> created = d.fs.Create("C:\\NEW.TXT");
  ASSERT_TRUE(created);
  d.fs.Close(*created);
  ASSERT_EQ(d.fs.Rename("C:\\NEW.TXT", "C:\\MOVED.TXT"), DosError::kNone);
  EXPECT_FALSE(d.fs.GetAttributes("C:\\NEW.TXT"));
  EXPECT_TRUE(d.fs.GetAttributes("C:\\MOVED.TXT"));
  ASSERT_EQ(d.fs.Rename("C:\\KEEP.TXT", "C:\\KEPT.TXT"), DosError::kNone);
  EXPECT_FALSE(d.fs.GetAttributes("C:\\KEEP.TXT"));
  EXPECT_EQ(ReadHostFile(d.C() / "KEPT.TXT"), "k");
  ASSERT_EQ(d.fs.Delete("C:\\KEPT.TXT"), DosError::kNone);
  EXPECT_FALSE(d.fs.GetAttributes("C:\\KEPT.TXT"));
  ASSERT_EQ(d.fs.MakeDirectory("C:\\SUB"), DosError::kNone);
  EXPECT_TRUE(d.fs.GetAttributes("C:\\SUB"));
  ASSERT_EQ(d.fs.RemoveDirectory("C:\\SUB"), DosError::kNone);
  EXPECT_FALSE(d.fs.GetAttributes("C:\\SUB"));
}

TEST(Listings, DeletingOneSpellingShowsTheOther) {
  DosFixture d;
  WriteHostFile(d.C() / "DUP.TXT", "upper");
  WriteHostFile(d.C() / "dup.txt", "lower");
  EXPECT_FALSE(d.fs.GetAttributes("C:\\MISSING.TXT"));  // lists C:\, both spellings in it
  ASSERT_EQ(d.fs.Delete("C:\\DUP.TXT"), DosError::kNone);
  EXPECT_FALSE(fs::exists(d.C() / "DUP.TXT"));
  DosResult<DosHandle> opened = d.fs.Open("C:\\DUP.TXT", DosAccess::kRead);
  ASSERT_TRUE(opened);
  d.fs.Close(*opened);
}

}  // namespace
}  // namespace qm
