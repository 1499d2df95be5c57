/*
 * Checks how a DOS attribute byte is kept on a host file: read-only in the owner's write
 * permission, and what the permissions cannot express as text in a user extended attribute. The
 * drive tests each build their own DosFixture, change a file or directory through the DOS calls,
 * and compare GetAttributes with what the host shows. Tests that depend on extended attributes ask
 * XattrSupported first and skip where the folder has none. The last suite feeds text straight to
 * the parser and needs no drive.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;

class AttributeRoundTrip : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(AttributeRoundTrip, WithExtendedAttributesEveryBitSurvives) {
  DosFixture d;
  if (!test::XattrSupported(d.C())) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  std::uint8_t attributes = GetParam();
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", attributes), DosError::kNone);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\FILE.TXT"), attributes);
  // A fresh service object reads the same from the host.
  DosFileSystem again;
  // The second object shares the host folder but no memory with the first, so a value that was
  // merely cached would not show up here.
  again.SetDrive(test::MakeDrive('C', d.C()));
  EXPECT_EQ(*again.GetAttributes("C:\\FILE.TXT"), attributes);
}

// The bits are read-only 0x01, hidden 0x02, system 0x04 and archive 0x20, so 0x27 sets all four.
// Directory and volume are left out because SetAttributes refuses them.
INSTANTIATE_TEST_SUITE_P(AllCombinations, AttributeRoundTrip,
                         ::testing::Values(0x00, 0x01, 0x02, 0x04, 0x20, 0x21, 0x22, 0x23, 0x06,
                                           0x27, 0x07));

// Needs no skip: read-only sits in the permissions, and archive is what a file reports when it has
// no extended attribute.
TEST(Attributes, ReadOnlyIsTheOwnerWriteBit) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrReadOnly | kDosAttrArchive), DosError::kNone);
  auto perms = fs::status(d.C() / "FILE.TXT").permissions();
  EXPECT_EQ(perms & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::owner_read, fs::perms::owner_read);
  // DOS refuses writes and deletes on it, whoever runs the installer.
  EXPECT_EQ(d.fs.Open("C:\\FILE.TXT", DosAccess::kWrite).Error(), DosError::kAccessDenied);
  // Root may write to a file whatever its mode, so the refusal has to come from the service's own
  // check. Create is refused as well because it would empty the existing file.
  EXPECT_EQ(d.fs.Create("C:\\FILE.TXT").Error(), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Delete("C:\\FILE.TXT"), DosError::kAccessDenied);
  EXPECT_TRUE(d.fs.Open("C:\\FILE.TXT", DosAccess::kRead).Ok());
  // Clearing read-only must give the write bit back on the host, and the delete below depends on
  // it.
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrArchive), DosError::kNone);
  EXPECT_NE(fs::status(d.C() / "FILE.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(d.fs.Delete("C:\\FILE.TXT"), DosError::kNone);
}

TEST(Attributes, WithoutExtendedAttributesFilesReadAsArchiveOnly) {
  DosFileSystemOptions options;
  options.useExtendedAttributes = false;
  DosFixture d(options);
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  ASSERT_EQ(d.fs.MakeDirectory("C:\\DIR"), DosError::kNone);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\FILE.TXT"), kDosAttrArchive);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\DIR"), kDosAttrDirectory);
  // Hidden and system have nowhere to go; read-only still works.
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrHidden | kDosAttrSystem | kDosAttrReadOnly),
            DosError::kNone);
  // The call above asked for 0x07. Hidden and system are dropped without an error and archive is
  // reported anyway, so 0x21 comes back.
  EXPECT_EQ(*d.fs.GetAttributes("C:\\FILE.TXT"), kDosAttrArchive | kDosAttrReadOnly);
  char buffer[16];
  // A negative answer means there is no such attribute: the option stops the writing, not just the
  // reading.
  EXPECT_LT(::getxattr((d.C() / "FILE.TXT").c_str(), kDosAttrXattrName, buffer, sizeof buffer), 0);
}

TEST(Attributes, StoredAsTextInTheExtendedAttribute) {
  DosFixture d;
  if (!test::XattrSupported(d.C())) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrHidden | kDosAttrArchive), DosError::kNone);
  char buffer[16] = {};
  ssize_t n = ::getxattr((d.C() / "FILE.TXT").c_str(), kDosAttrXattrName, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  // The string is built from the returned length, so a stored terminator would make the comparison
  // fail. Hidden 0x02 plus archive 0x20 gives the four characters.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "0x22");
  // Back to the default: the extended attribute goes away.
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrArchive), DosError::kNone);
  EXPECT_LT(::getxattr((d.C() / "FILE.TXT").c_str(), kDosAttrXattrName, buffer, sizeof buffer), 0);
}

TEST(Attributes, WritingAFileSetsArchiveAgain) {
  DosFixture d;
  if (!test::XattrSupported(d.C())) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  // Start without archive, otherwise the bit gained by the later write could not be seen.
  ASSERT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", 0), DosError::kNone);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\FILE.TXT"), 0);
  auto h = d.fs.Open("C:\\FILE.TXT", DosAccess::kReadWrite);
  ASSERT_TRUE(h.Ok());
  const std::uint8_t byte = 'y';
  ASSERT_EQ(*d.fs.Write(*h, std::span(&byte, 1)), 1u);
  ASSERT_EQ(d.fs.Close(*h), DosError::kNone);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\FILE.TXT"), kDosAttrArchive);
}

TEST(Attributes, CreateAppliesTheGivenAttributes) {
  DosFixture d;
  if (!test::XattrSupported(d.C())) GTEST_SKIP() << "no user extended attributes here";
  auto h = d.fs.Create("C:\\HIDDEN.SYS", kDosAttrHidden | kDosAttrSystem | kDosAttrReadOnly);
  ASSERT_TRUE(h.Ok());
  // The new handle stays writable even though the file is read-only.
  const std::uint8_t byte = 'z';
  EXPECT_EQ(*d.fs.Write(*h, std::span(&byte, 1)), 1u);
  ASSERT_EQ(d.fs.Close(*h), DosError::kNone);
  // Create adds archive to the requested 0x07, which gives 0x27.
  EXPECT_EQ(*d.fs.GetAttributes("C:\\HIDDEN.SYS"), 0x27);
  EXPECT_EQ(test::ReadHostFile(d.C() / "HIDDEN.SYS"), "z");
}

TEST(Attributes, AReadOnlyDirectoryStaysWritableOnTheHost) {
  DosFixture d;
  if (!test::XattrSupported(d.C())) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(d.fs.MakeDirectory("C:\\APP"), DosError::kNone);
  // On a directory, read-only must not take the host's write bit away, or the host could refuse
  // new files inside it.
  ASSERT_EQ(d.fs.SetAttributes("C:\\APP", kDosAttrReadOnly | kDosAttrHidden), DosError::kNone);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\APP"), kDosAttrDirectory | kDosAttrReadOnly | kDosAttrHidden);
  EXPECT_NE(fs::status(d.C() / "APP").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(test::DosWriteFile(d.fs, "C:\\APP\\FILE.TXT", "x"), DosError::kNone);
  EXPECT_EQ(d.fs.RemoveDirectory("C:\\APP"), DosError::kAccessDenied);
  // A host directory without its write bit reads read-only.
  fs::create_directories(d.C() / "LOCKED");
  // The bit is removed directly on the host, with no DOS call that could have recorded an
  // attribute.
  fs::permissions(d.C() / "LOCKED", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(*d.fs.GetAttributes("C:\\LOCKED"), kDosAttrDirectory | kDosAttrReadOnly);
}

TEST(Attributes, DirectoryAndVolumeBitsCannotBeSet) {
  DosFixture d;
  ASSERT_EQ(test::DosWriteFile(d.fs, "C:\\FILE.TXT", "x"), DosError::kNone);
  EXPECT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrDirectory), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.SetAttributes("C:\\FILE.TXT", kDosAttrVolume), DosError::kAccessDenied);
  EXPECT_EQ(d.fs.Create("C:\\X.TXT", kDosAttrVolume).Error(), DosError::kAccessDenied);
  // A missing last name is reported as a missing file, a missing directory on the way to it as a
  // missing path.
  EXPECT_EQ(d.fs.GetAttributes("C:\\MISSING.TXT").Error(), DosError::kFileNotFound);
  EXPECT_EQ(d.fs.SetAttributes("C:\\NODIR\\X.TXT", 0), DosError::kPathNotFound);
}

// One row for the parser: the stored text and the byte expected from it, or -1 where the text must
// be refused.
struct XattrText {
  const char* text;
  int value;
};

class ParseXattr : public ::testing::TestWithParam<XattrText> {};

TEST_P(ParseXattr, ReadsHexAndDecimalText) {
  std::string t = GetParam().text;
  EXPECT_EQ(ParseDosAttrXattr(t.data(), t.size()), GetParam().value) << t;
}

// Hex and decimal are both read, so 34 equals 0x22, and a trailing newline is accepted. 0x100 does
// not fit a byte, and 0x2z is refused as a whole instead of being read as 2.
INSTANTIATE_TEST_SUITE_P(Table, ParseXattr,
                         ::testing::Values(XattrText{"0x22", 0x22}, XattrText{"0x20\n", 0x20},
                                           XattrText{"34", 34}, XattrText{"0x100", -1},
                                           XattrText{"", -1}, XattrText{"junk", -1},
                                           XattrText{"0x2z", -1}));

}  // namespace
}  // namespace qm
