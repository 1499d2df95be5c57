// Floppy, hard-disk, CD and zip images as DOS drives: what the file services
// show of them (names, sizes, dates, attributes, labels, space, geometry),
// members of a CD read only when opened, and every write refused as the
// write-protect critical error with the image left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <random>

#include "host_process.h"
#include "image_builders.h"
#include "machine/image_cache.h"
#include "media_test_support.h"
#include "temp_folder.h"

namespace qm::media_test {
namespace {

namespace fs = std::filesystem;

// The standard fixes the output of mt19937 for a seed, so a test can call this again with the same
// arguments to get the expected bytes instead of keeping a copy.
std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The date must be one that DOS can hold, because the packed result is used without a check. DOS
// keeps seconds in steps of two, so the dates in these tests have even seconds.
DosDateTime Stamp(int year, int month, int day, int hour, int minute, int second) {
  return *PackDosDateTime(year, month, day, hour, minute, second);
}

// Each test gets its own folder and its own file system with no drives mounted by the fixture.
// files_ is declared last and so destroyed first, while the image files still exist.
class ImageDrive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }
  fs::path Path(const std::string& name) const { return temp_.Path() / name; }

  test_support::TempFolder temp_{"qm-media"};
  DosFileSystem files_;
};

// Shared by the floppy tests. The root shows four entries, the three files and SUB; the attribute
// letters and the subfolder give the listing something to get wrong.
const std::vector<ImageFile> kFloppyFiles = {
    {"README.TXT", "Read me first.\r\n", "1994-05-06 07:08:10", ""},
    {"HIDDEN.SYS", Noise(700, 1), "1993-01-02 03:04:06", "HS"},
    {"LOCKED.DAT", Noise(5000, 2), "1995-12-31 23:59:58", "R"},
    {"SUB/DEEP.TXT", "deep", "1996-07-08 09:10:12", ""},
};

// The extensions are crossed on purpose: a FAT image called .iso, a CD image called .ima and a zip
// called .img. Going by the name would fail on these.
TEST_F(ImageDrive, KindComesFromTheContentNotTheName) {
  ASSERT_EQ(MakeFatImage(Path("floppy.iso"), "", {}), "");
  WriteFolder(Path("cd"), {{"A.TXT", "a"}});
  ASSERT_EQ(MakeIsoImage(Path("cd.ima"), "CD", Path("cd")), "");
  ASSERT_EQ(MakeZip(Path("disks.img"), Path("cd")), "");
  // 92160 bytes of noise under a floppy image's name, which must be reported as unknown and not
  // taken for a disk.
  test_support::WriteFile(Path("noise.ima"), Noise(1474560 / 16, 3));
  struct Case {
    std::string name;
    // none.ima is not created, so it stands for a missing source.
    SourceKind kind;
  } cases[] = {{"floppy.iso", SourceKind::kFat}, {"cd.ima", SourceKind::kIso9660}, {"disks.img", SourceKind::kZip},
               {"cd", SourceKind::kDirectory},   {"noise.ima", SourceKind::kUnknown}, {"none.ima", SourceKind::kMissing}};
  for (const Case& c : cases) EXPECT_EQ(IdentifySource(Path(c.name)), c.kind) << c.name;
}

TEST_F(ImageDrive, AFloppyImageShowsItsFilesLabelAndBootSector) {
  ASSERT_EQ(MakeFatImage(Path("DISK1.IMA"), "PRODUCT1", kFloppyFiles), "");
  // Taken before mounting, so the last check also covers what mounting itself does to the image.
  const std::uint64_t before = FileChecksum(Path("DISK1.IMA"));
  ASSERT_EQ(MountDrive(files_, 'A', DriveKind::kFloppy, {Path("DISK1.IMA")}), "");

  std::vector<FindEntry> root = ListAll(files_, "A:\\*.*");
  // The hidden file is counted, so ListAll asks for hidden and system entries too. The volume
  // label does not appear as an entry.
  ASSERT_EQ(root.size(), 4u);
  // Looking entries up by name keeps the checks free of the order in which the directory lists
  // them.
  std::map<std::string, FindEntry> byName;
  for (const FindEntry& e : root) byName[e.name] = e;
  // mcopy sets the archive bit on what it writes, so it is expected beside the letters given for
  // the file.
  EXPECT_EQ(byName["README.TXT"].attribute, kDosAttrArchive);
  EXPECT_EQ(byName["README.TXT"].size, 16u);
  EXPECT_EQ(byName["README.TXT"].stamp, Stamp(1994, 5, 6, 7, 8, 10));
  EXPECT_EQ(byName["HIDDEN.SYS"].attribute, kDosAttrArchive | kDosAttrHidden | kDosAttrSystem);
  EXPECT_EQ(byName["HIDDEN.SYS"].stamp, Stamp(1993, 1, 2, 3, 4, 6));
  EXPECT_EQ(byName["LOCKED.DAT"].attribute, kDosAttrArchive | kDosAttrReadOnly);
  EXPECT_EQ(byName["LOCKED.DAT"].size, 5000u);
  // Masked to the directory bit, leaving other bits of the folder's attribute open.
  EXPECT_EQ(byName["SUB"].attribute & kDosAttrDirectory, kDosAttrDirectory);
  // Hidden and system files stay out of a plain search.
  FindData data;
  // Attribute 0 asks for ordinary files. The full name is given, so it is the hidden and system
  // bits that keep the file out.
  ASSERT_EQ(files_.FindFirst("A:\\HIDDEN.SYS", 0, data), DosError::kNoMoreFiles);

  for (const ImageFile& file : kFloppyFiles) {
    std::string dos = "A:\\" + file.path;
    // The list uses forward slashes: SUB/DEEP.TXT is read as A:\SUB\DEEP.TXT. The hidden and the
    // read-only file are opened here as well.
    std::replace(dos.begin(), dos.end(), '/', '\\');
    EXPECT_EQ(ReadDosFile(files_, dos), file.bytes) << file.path;
  }
  // The outer value is the result of the call, the inner optional tells whether the disk has a
  // label.
  EXPECT_EQ(*files_.VolumeLabel('A'), std::optional<std::string>("PRODUCT1"));

  // A 1.44 MB disk: 2847 clusters of one 512-byte sector, nothing free.
  DiskFreeSpace space = files_.GetDiskFreeSpace('A');
  EXPECT_EQ(space.sectorsPerCluster, 1);
  EXPECT_EQ(space.bytesPerSector, 512);
  // Of 2880 sectors, 1 is the boot sector, 18 are the two FATs and 14 the root directory (224
  // entries of 32 bytes), which leaves 2847.
  EXPECT_EQ(space.totalClusters, 2847);
  // The files fill a small part of the floppy, yet no space is offered, in keeping with a disk
  // that takes no writes.
  EXPECT_EQ(space.freeClusters, 0);
  auto boot = files_.ReadBootSector('A');
  ASSERT_TRUE(boot);
  EXPECT_EQ(boot->mediaDescriptor, 0xF0);
  EXPECT_EQ(boot->sectorsPerTrack, 18);
  EXPECT_EQ(boot->heads, 2);
  EXPECT_EQ(boot->totalSectors, 2880u);
  EXPECT_EQ(boot->rootEntries, 224);
  auto dpb = files_.GetDriveParameterBlock('A');
  ASSERT_TRUE(dpb);
  // The parameter block has to agree with the boot sector and the free-space call about the same
  // disk.
  EXPECT_EQ(dpb->mediaDescriptor, 0xF0);
  EXPECT_EQ(dpb->totalClusters, 2847);

  // The image is what the emulator mounts, and it is untouched.
  ASSERT_NE(files_.Drive('A')->Image(), nullptr);
  // This is the path of the source image, not of the folder that the drive's files are read from.
  EXPECT_EQ(files_.Drive('A')->Image()->image, Path("DISK1.IMA"));
  EXPECT_EQ(FileChecksum(Path("DISK1.IMA")), before);
}

TEST_F(ImageDrive, AHardDiskStyleFat16ImageReportsItsOwnGeometry) {
  // 32760 KB is 65520 sectors, exactly 65 tracks of 1008, so MakeFatImage does not round the size
  // down. The file of 40000 bytes needs 40 clusters of 1024 bytes, which makes the read follow a
  // chain.
  ASSERT_EQ(MakeFatImage(Path("HARD.IMG"), "HARDDISK", {{"TOOLS/UTIL.COM", Noise(40000, 4)}}, 32760), "");
  ASSERT_EQ(MountDrive(files_, 'D', DriveKind::kFixed, {Path("HARD.IMG")}), "");
  EXPECT_EQ(ReadDosFile(files_, "D:\\TOOLS\\UTIL.COM"), Noise(40000, 4));
  EXPECT_EQ(*files_.VolumeLabel('D'), std::optional<std::string>("HARDDISK"));
  auto boot = files_.ReadBootSector('D');
  ASSERT_TRUE(boot);
  EXPECT_EQ(boot->totalSectors, 65520u);
  EXPECT_EQ(boot->heads, 16);
  EXPECT_EQ(boot->sectorsPerTrack, 63);
  EXPECT_EQ(boot->sectorsPerCluster, 2);
  DiskFreeSpace space = files_.GetDiskFreeSpace('D');
  EXPECT_EQ(space.freeClusters, 0);
  // A volume with fewer than 4085 clusters would be FAT12.
  EXPECT_GT(space.totalClusters, 4085);  // FAT16
}

TEST_F(ImageDrive, EveryWriteOnAnImageIsTheWriteProtectError) {
  ASSERT_EQ(MakeFatImage(Path("DISK1.IMA"), "PRODUCT1", kFloppyFiles), "");
  const std::uint64_t before = FileChecksum(Path("DISK1.IMA"));
  ASSERT_EQ(MountDrive(files_, 'A', DriveKind::kFloppy, {Path("DISK1.IMA")}), "");
  std::vector<CriticalError> raised;
  files_.SetCriticalErrorHook([&](const CriticalError& e) {
    raised.push_back(e);
    // The count is odd on the first error of a write and even on the second, so each write is
    // tried twice. This relies on raised being emptied before every write.
    return raised.size() % 2 == 1 ? CriticalAction::kRetry : CriticalAction::kFail;  // retry once, then give up
  });
  struct Write {
    std::string name;
    std::function<DosError()> call;
  };
  // Existing and new names are mixed so that the write protection has to be reported ahead of
  // other outcomes: SUB is not empty, for example, and still the answer is not about that.
  const std::vector<Write> writes = {
      {"create", [&] { return files_.Create("A:\\NEW.TXT").Error(); }},
      {"create over", [&] { return files_.Create("A:\\README.TXT").Error(); }},
      {"create new", [&] { return files_.CreateNew("A:\\NEW.TXT").Error(); }},
      {"create unique", [&] { return files_.CreateUnique("A:\\").Error(); }},
      {"open to write", [&] { return files_.Open("A:\\README.TXT", DosAccess::kReadWrite).Error(); }},
      {"delete", [&] { return files_.Delete("A:\\README.TXT"); }},
      {"rename", [&] { return files_.Rename("A:\\README.TXT", "A:\\OTHER.TXT"); }},
      {"make directory", [&] { return files_.MakeDirectory("A:\\NEWDIR"); }},
      {"remove directory", [&] { return files_.RemoveDirectory("A:\\SUB"); }},
      {"set attributes", [&] { return files_.SetAttributes("A:\\README.TXT", kDosAttrHidden); }},
  };
  for (const Write& write : writes) {
    raised.clear();
    EXPECT_EQ(write.call(), DosError::kWriteProtected) << write.name;
    // Two errors mean that the retry reached the disk again. It is an ASSERT because raised[0] is
    // read next.
    ASSERT_EQ(raised.size(), 2u) << write.name;
    EXPECT_EQ(raised[0].drive, 'A');
    EXPECT_EQ(raised[0].error, DosError::kWriteProtected);
    EXPECT_EQ(raised[0].operation, DiskOperation::kWrite);
  }
  // Reads go on as before, and the disk is as it was.
  raised.clear();
  // The hook is still set, so an error raised by these reads would land in raised and be seen
  // below.
  EXPECT_EQ(ReadDosFile(files_, "A:\\README.TXT"), kFloppyFiles[0].bytes);
  EXPECT_EQ(ListAll(files_, "A:\\*.*").size(), 4u);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(FileChecksum(Path("DISK1.IMA")), before);
}

TEST_F(ImageDrive, ACdImageReadsAMemberOnlyWhenItIsOpened) {
  // One megabyte, large enough that reading it early would show as disk blocks in use.
  const std::string big = Noise(1 << 20, 5);
  WriteFolder(Path("cd"), {{"SETUP.EXE", "MZ setup", "1997-02-03 04:05:06"},
                           {"DATA/BIG.BIN", big, "1998-03-04 05:06:08"}});
  ASSERT_EQ(MakeIsoImage(Path("PRODUCT.ISO"), "PRODUCT_CD_VOLUME", Path("cd")), "");
  const std::uint64_t before = FileChecksum(Path("PRODUCT.ISO"));
  ASSERT_EQ(MountDrive(files_, 'D', DriveKind::kCdRom, {Path("PRODUCT.ISO")}), "");

  // Listed with its size and date, but not read from the image yet.
  std::vector<FindEntry> data = ListAll(files_, "D:\\DATA\\BIG.BIN");
  ASSERT_EQ(data.size(), 1u);
  // The size has to be known from the CD's directory, because the contents are not there yet.
  EXPECT_EQ(data[0].size, big.size());
  EXPECT_EQ(data[0].stamp, Stamp(1998, 3, 4, 5, 6, 8));
  // For a mounted image the medium is a host folder that mirrors the disk, so the member's own
  // file can be looked at.
  const fs::path cached = files_.Drive('D')->media.front() / "DATA" / "BIG.BIN";
  struct stat info {};
  // Asks the host directly. Going through files_ might open the member and fill it.
  ASSERT_EQ(::stat(cached.c_str(), &info), 0);
  EXPECT_EQ(info.st_blocks, 0);  // an empty placeholder of the member's size

  // Opening the member is what brings its bytes in from the image.
  EXPECT_EQ(ReadDosFile(files_, "D:\\DATA\\BIG.BIN"), big);
  EXPECT_EQ(ReadDosFile(files_, "D:\\SETUP.EXE"), "MZ setup");
  // Filling the file would move its host modification time, so the date is checked again after the
  // read.
  EXPECT_EQ(ListAll(files_, "D:\\DATA\\BIG.BIN")[0].stamp, Stamp(1998, 3, 4, 5, 6, 8));
  // The volume identifier's first eleven characters are the label.
  EXPECT_EQ(*files_.VolumeLabel('D'), std::optional<std::string>("PRODUCT_CD_"));
  EXPECT_TRUE(files_.IsCdRom('D'));
  DiskFreeSpace space = files_.GetDiskFreeSpace('D');
  EXPECT_EQ(space.freeClusters, 0);
  // At least the size of the big file; the exact total depends on the other files and the CD's own
  // structures.
  EXPECT_GE(space.TotalBytes(), big.size());
  // No critical error hook is set in this test, and the refused write still returns the same
  // error.
  EXPECT_EQ(files_.Create("D:\\NEW.TXT").Error(), DosError::kWriteProtected);
  EXPECT_EQ(FileChecksum(Path("PRODUCT.ISO")), before);
}

TEST_F(ImageDrive, AZipOfDiskFoldersIsOneDiskPerFolder) {
  for (int disk = 1; disk <= 3; ++disk) {
    // The seed is the disk's number, so each volume has its own contents and reading from the
    // wrong disk would show.
    WriteFolder(Path("zip"), {{"DISK" + std::to_string(disk) + "/VOLUME." + std::to_string(disk), Noise(900, disk)},
                              {"DISK" + std::to_string(disk) + "/DISK.ID", "Disk " + std::to_string(disk)}});
  }
  ASSERT_EQ(MakeZip(Path("DISKS.ZIP"), Path("zip")), "");
  ASSERT_EQ(MountDrive(files_, 'A', DriveKind::kFloppy, {Path("DISKS.ZIP")}), "");
  ASSERT_EQ(files_.Drive('A')->media.size(), 3u);
  for (int disk = 1; disk <= 3; ++disk) {
    // Media are counted from 0, so DISK1 is medium 0. It is inserted explicitly like the others.
    ASSERT_EQ(files_.InsertMedium('A', static_cast<std::size_t>(disk - 1)), DosError::kNone);
    EXPECT_EQ(ReadDosFile(files_, "A:\\DISK.ID"), "Disk " + std::to_string(disk));
    EXPECT_EQ(ReadDosFile(files_, "A:\\VOLUME." + std::to_string(disk)), Noise(900, disk));
    // The two files sit in the drive's root: the folder's name is not part of the DOS path.
    EXPECT_EQ(ListAll(files_, "A:\\*.*").size(), 2u);
    EXPECT_EQ(files_.Drive('A')->Image()->image, Path("DISKS.ZIP"));
  }
  // A zip with anything beside the disk folders is one disk.
  WriteFolder(Path("zip"), {{"README.TXT", "x"}});
  // The folder still holds DISK1 to DISK3, now with README.TXT beside them, and that one file
  // changes how the archive is divided.
  ASSERT_EQ(MakeZip(Path("ONE.ZIP"), Path("zip")), "");
  ASSERT_EQ(MountDrive(files_, 'B', DriveKind::kFloppy, {Path("ONE.ZIP")}), "");
  EXPECT_EQ(files_.Drive('B')->media.size(), 1u);
  // As a single disk the archive keeps its folders, so the path now includes DISK2.
  EXPECT_EQ(ReadDosFile(files_, "B:\\DISK2\\DISK.ID"), "Disk 2");
}

TEST_F(ImageDrive, FoldersAndImagesMixOnOneDrive) {
  ASSERT_EQ(MakeFatImage(Path("DISK2.IMA"), "SECOND", {{"TWO.TXT", "two"}}), "");
  WriteFolder(Path("disk1"), {{"ONE.TXT", "one"}});
  // The first source is the disk in the drive after mounting; the second waits until InsertMedium.
  ASSERT_EQ(MountDrive(files_, 'A', DriveKind::kFloppy, {Path("disk1"), Path("DISK2.IMA")}), "");
  EXPECT_EQ(ReadDosFile(files_, "A:\\ONE.TXT"), "one");
  // A null image marks a medium that is a plain folder.
  EXPECT_EQ(files_.Drive('A')->Image(), nullptr);
  EXPECT_TRUE(files_.Create("A:\\NEW.TXT"));  // a folder takes writes
  ASSERT_EQ(files_.InsertMedium('A', 1), DosError::kNone);
  EXPECT_EQ(ReadDosFile(files_, "A:\\TWO.TXT"), "two");
  EXPECT_EQ(*files_.VolumeLabel('A'), std::optional<std::string>("SECOND"));
  // The same call worked on this drive a moment ago: whether writes are refused depends on the
  // disk inserted, not on the drive.
  EXPECT_EQ(files_.Create("A:\\NEW.TXT").Error(), DosError::kWriteProtected);
}

// Calls the cache functions directly, without a mounted drive, and with a folder outside the cache
// to prove that links are not followed.
TEST(ImageCache, RemovalTakesTheCacheAndLeavesLinkedFilesAlone) {
  test_support::TempFolder outside("qm-media-outside");
  test_support::WriteFile(outside.Path() / "KEEP.TXT", "keep");
  std::string error;
  auto folder = NewImageCacheFolder(error);
  ASSERT_TRUE(folder) << error;
  fs::create_directories(*folder / "DIR");
  test_support::WriteFile(*folder / "DIR" / "FILE.TXT", "x");
  // Without write permission on DIR an ordinary user cannot delete FILE.TXT, so the removal has to
  // deal with the mode first.
  fs::permissions(*folder / "DIR", fs::perms::owner_read | fs::perms::owner_exec);
  // If the removal went through this link, KEEP.TXT would be deleted.
  fs::create_directory_symlink(outside.Path(), *folder / "LINK");
  // Copied before the removal so that the old path can still be checked afterwards.
  const fs::path root = *ImageCacheRoot();
  RemoveImageCacheFromSignal();
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(test_support::ReadFile(outside.Path() / "KEEP.TXT"), "keep");
  // A later image gets a new cache.
  auto again = NewImageCacheFolder(error);
  ASSERT_TRUE(again) << error;
  // The removal must also reset what the process remembers of its cache, or this call would hand
  // out a path under the deleted root.
  EXPECT_TRUE(fs::is_directory(*again));
}

}  // namespace
}  // namespace qm::media_test
