// Damaged and hostile images are outside input: each ends with a one-line
// error naming the image and what is wrong, or (for a member whose bytes
// cannot be read) a DOS read error on that file; nothing is ever written
// outside the image's temporary folder.
#include <gtest/gtest.h>

#include <functional>

#include "host_process.h"
#include "image_builders.h"
#include "machine/image_cache.h"
#include "media_test_support.h"
#include "temp_folder.h"

namespace qm::media_test {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

// Makes good floppy, CD and zip images, damages chosen bytes and checks what MountDrive reports.
// The DamagedImage fixture builds the images in a temporary folder and returns them as strings,
// which the table of Damage entries then alters at known offsets. One loop mounts them all and
// checks the error text, that no drive appeared and that the image file is unchanged. Two further
// tests cover a zip that mounts but has one unreadable member, and a file that is no image at all.
constexpr std::size_t kFat1 = 512;        // 1.44 MB layout: one reserved sector,
constexpr std::size_t kFatBytes = 9 * 512;  // two FATs of nine sectors,
constexpr std::size_t kRoot = 19 * 512;   // then the root directory

// FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n * 3 / 2. An odd
// entry takes the upper 12 bits of the 16-bit word there and an even one the lower 12; the other
// four bits belong to a neighbour and are kept. Cluster 5, for example, is in the upper bits of
// bytes 7 and 8. Both FAT copies get the same value, so they stay in agreement. The value must fit
// in 12 bits.
void SetFat12(std::string& image, unsigned cluster, unsigned value) {
  for (std::size_t fat : {kFat1, kFat1 + kFatBytes}) {
    const std::size_t at = fat + cluster * 3 / 2;
    unsigned word = static_cast<unsigned char>(image[at]) | static_cast<unsigned char>(image[at + 1]) << 8;
    word = cluster & 1 ? (word & 0x000F) | (value << 4) : (word & 0xF000) | value;
    image[at] = static_cast<char>(word & 0xFF);
    image[at + 1] = static_cast<char>(word >> 8);
  }
}

// The root directory entry of an 8.3 name in its eleven-character form.
std::size_t RootEntry(const std::string& image, const std::string& fcbName) {
  // The root directory has 224 entries of 32 bytes. Names are padded with spaces and have no dot,
  // so BIG.BIN is looked up as "BIG     BIN"; npos means it was not found.
  for (std::size_t at = kRoot; at < kRoot + 224 * 32; at += 32) {
    if (image.compare(at, 11, fcbName) == 0) return at;
  }
  return std::string::npos;
}

unsigned StartCluster(const std::string& image, std::size_t entry) {
  // The start cluster is stored low byte first at offset 26. Going through unsigned char keeps
  // bytes of 0x80 and above from turning negative.
  return static_cast<unsigned char>(image[entry + 26]) | static_cast<unsigned char>(image[entry + 27]) << 8;
}

// The image makers are public because the table's functions receive a plain DamagedImage& and call
// them from outside the class.
class DamagedImage : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }
  fs::path Path(const std::string& name) const { return temp_.Path() / name; }

  // A 1.44 MB floppy with a 5000-byte file (clusters n .. n+9), as bytes.
  std::string Floppy() {
    EXPECT_EQ(MakeFatImage(Path("good.ima"), "GOOD", {{"BIG.BIN", std::string(5000, 'b')}, {"A.TXT", "a"}}), "");
    return ReadFile(Path("good.ima"));
  }
  std::string Cd() {
    WriteFolder(Path("cd"), {{"BIG.BIN", std::string(9000, 'c')}, {"A.TXT", "a"}});
    EXPECT_EQ(MakeIsoImage(Path("good.iso"), "GOOD", Path("cd")), "");
    return ReadFile(Path("good.iso"));
  }
  // A floppy on which A.TXT claims BIG.BIN's chain of 1954 clusters: the two
  // files would take more than the disk's 2847.
  std::string CrossLinkedFloppy() {
    // At 512 bytes per cluster, 1000000 bytes take 1954 clusters. Either file alone fits on the
    // disk; counted twice they come to 3908.
    EXPECT_EQ(MakeFatImage(Path("big.ima"), "BIG", {{"BIG.BIN", std::string(1000000, 'b')}, {"A.TXT", "a"}}), "");
    std::string image = ReadFile(Path("big.ima"));
    const std::size_t big = RootEntry(image, "BIG     BIN");
    const std::size_t small = RootEntry(image, "A       TXT");
    EXPECT_NE(big, std::string::npos);
    EXPECT_NE(small, std::string::npos);
    image.replace(small + 26, 6, image, big + 26, 6);  // start cluster and size
    return image;
  }
  // The CD with both files claiming three quarters of the disc.
  std::string CdOfOverlappingFiles() {
    std::string image = Cd();
    // The primary volume descriptor is in sector 16, and 16 * 2048 is 32768.
    const std::size_t pvd = 32768;
    // The block count is read from its little-endian half. Three bytes are enough for a disc this
    // small.
    const std::uint32_t blocks = static_cast<unsigned char>(image[pvd + 80]) |
                                 static_cast<unsigned char>(image[pvd + 81]) << 8 |
                                 static_cast<unsigned char>(image[pvd + 82]) << 16;
    // Three quarters of the disc is a size that one file could have, but two such files claim one
    // and a half discs. Only the sum gives them away.
    const std::uint32_t claimed = blocks * 2048 / 4 * 3;
    for (const char* name : {"BIG.BIN;1", "A.TXT;1"}) {
      // In an ISO 9660 directory record the name starts at byte 33, so stepping back 33 bytes from
      // the name finds the record.
      const std::size_t record = image.find(name) - 33;
      // The data length is stored twice, little-endian at bytes 10 to 13 and big-endian at 14 to
      // 17. Both halves are changed alike, so that they do not contradict each other.
      for (int i = 0; i < 4; ++i) {
        image[record + 10 + i] = static_cast<char>(claimed >> (8 * i) & 0xFF);  // little end
        image[record + 17 - i] = image[record + 10 + i];                       // big end
      }
    }
    return image;
  }

 protected:
  test_support::TempFolder temp_{"qm-damaged"};
};

// The problem text is matched as a part of the message, so an entry may give just the beginning or
// a telling word where the rest varies.
struct Damage {
  std::string name;
  std::function<std::string(DamagedImage&)> make;  // the damaged image's bytes
  std::string problem;                             // what the error says is wrong
};

TEST_F(DamagedImage, EachEndsWithItsOneLineError) {
  // The zip entries with a size of 0xC0000000 claim 3 GB each while holding a single byte, so each
  // stays below 4 GB and only the two together exceed it.
  const std::vector<Damage> damages = {
      {"truncated floppy", [](DamagedImage& t) { return t.Floppy().substr(0, 20000); },
       "the image is truncated (20000 of 1474560 bytes)"},
      {"looping FAT",
       [](DamagedImage& t) {
         std::string image = t.Floppy();
         const unsigned first = StartCluster(image, RootEntry(image, "BIG     BIN"));
         // The chain runs n, n+1, n+2, n+3 and then back to n+1, so it never reaches an end mark.
         SetFat12(image, first + 3, first + 1);  // the chain turns back on itself
         return image;
       },
       "the FAT or a directory is damaged (mtools: loop detected"},
      {"cluster out of range",
       [](DamagedImage& t) {
         std::string image = t.Floppy();
         const unsigned first = StartCluster(image, RootEntry(image, "BIG     BIN"));
         // 0xF00 is 3840.
         SetFat12(image, first + 1, 0xF00);  // past the disk's 2847 clusters
         return image;
       },
       "the FAT or a directory is damaged (mtools: "},
      {"start cluster out of range",
       [](DamagedImage& t) {
         std::string image = t.Floppy();
         const std::size_t entry = RootEntry(image, "BIG     BIN");
         // 3000 is 0x0BB8, stored low byte first.
         image[entry + 26] = static_cast<char>(0xB8);  // cluster 3000
         image[entry + 27] = static_cast<char>(0x0B);
         return image;
       },
       "the FAT or a directory is damaged (mtools: "},
      {"FAT too small for the disk",
       [](DamagedImage& t) {
         std::string image = t.Floppy();
         // A single 512-byte sector holds 341 whole 12-bit entries, far fewer than the disk's 2847
         // clusters need.
         image[0x16] = 1;  // one sector per FAT
         return image;
       },
       "the FAT is too small"},
      {"truncated CD", [](DamagedImage& t) { return t.Cd().substr(0, 40000); }, "the image is truncated (40000 of"},
      {"CD extent past the disc",
       [](DamagedImage& t) {
         std::string image = t.Cd();
         const std::size_t name = image.find("BIG.BIN;1");
         const std::size_t record = name - 33;
         // The extent's first block, at bytes 2 to 9 of the record, is also stored in both byte
         // orders. It becomes 0x00F0F0F0, block 15790320.
         for (int i = 0; i < 4; ++i) {
           image[record + 2 + i] = static_cast<char>(i < 3 ? 0xF0 : 0x00);  // little end
           image[record + 9 - i] = image[record + 2 + i];                    // big end
         }
         return image;
       },
       "extent"},
      {"cross-linked files on a floppy", [](DamagedImage& t) { return t.CrossLinkedFloppy(); },
       "its files take 3908 clusters of 2847 (files are cross-linked)"},
      {"CD root directory past the disc",
       [](DamagedImage& t) {
         std::string image = t.Cd();
         // The root directory's own record is at byte 156 of the volume descriptor, with its data
         // length 10 bytes in.
         const std::size_t rootSize = 32768 + 156 + 10;
         // The explicit length of 8 is needed because the text starts with a zero byte, where a
         // plain C string would end.
         const std::string claimed("\x00\x10\x00\xFA\xFA\x00\x10\x00", 8);  // 4 GB, both ends
         image.replace(rootSize, 8, claimed);
         return image;
       },
       "the root directory's extent lies past the disc"},
      {"CD files sharing their bytes", [](DamagedImage& t) { return t.CdOfOverlappingFiles(); },
       "its files add up to more than the disc holds"},
      {"zip members past 4 GB together",
       [](DamagedImage&) { return StoredZip({{"A.BIN", "a", false, 0xC0000000}, {"B.BIN", "b", false, 0xC0000000}}); },
       "its files add up to more than 4 GB"},
      {"zip name up and out", [](DamagedImage&) { return StoredZip({{"A.TXT", "a"}, {"../EVIL.TXT", "evil"}}); },
       "the member name \"../EVIL.TXT\" leads out of its folder"},
      {"zip name up and out with backslashes", [](DamagedImage&) { return StoredZip({{"SUB\\..\\..\\EVIL.TXT", "evil"}}); },
       "leads out of its folder"},
      {"zip absolute name", [](DamagedImage&) { return StoredZip({{"/tmp/EVIL.TXT", "evil"}}); }, "is absolute"},
      {"zip drive letter", [](DamagedImage&) { return StoredZip({{"C:EVIL.TXT", "evil"}}); }, "names a drive"},
      {"zip names differing in case",
       [](DamagedImage&) { return StoredZip({{"README.TXT", "one"}, {"readme.txt", "two"}}); },
       "the names \"README.TXT\" and \"readme.txt\" differ only in case"},
      {"zip directories differing in case",
       [](DamagedImage&) { return StoredZip({{"SUB/A.TXT", "one"}, {"sub/B.TXT", "two"}}); }, "differ only in case"},
      {"zip name twice", [](DamagedImage&) { return StoredZip({{"A.TXT", "one"}, {"A.TXT", "two"}}); },
       "the name \"A.TXT\" is there twice"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const fs::path image = Path("damaged.img");
    WriteFile(image, damage.make(*this));
    // Mounting must not alter the user's image, even when it fails; the checksum is compared again
    // below.
    const std::uint64_t before = FileChecksum(image);
    DosFileSystem files;
    const std::string error = MountDrive(files, 'A', DriveKind::kFloppy, {image});
    // The message has to begin its complaint with the quoted path of the image, so the user knows
    // which file is meant.
    EXPECT_NE(error.find("\"" + image.string() + "\": "), std::string::npos) << error;
    EXPECT_NE(error.find(damage.problem), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(files.Drive('A'), nullptr);
    EXPECT_EQ(FileChecksum(image), before);
  }
  // No member reached past its folder: nothing of the hostile names anywhere.
  const fs::path root = *ImageCacheRoot();
  // These are the places the names could have reached: the cache folder, the one above it, the
  // test's folder, and /tmp, which the absolute name points to.
  for (const fs::path& place : {root, root.parent_path(), temp_.Path(), fs::path("/tmp")}) {
    EXPECT_FALSE(fs::exists(place / "EVIL.TXT")) << place;
  }
  std::error_code ec;
  // Both the constructor and increment take the error code, so an unreadable folder ends the walk
  // instead of throwing.
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Looks for the text anywhere in a name, so that a file whose name still contains the
    // backslashes is caught too.
    EXPECT_EQ(it->path().filename().string().find("EVIL"), std::string::npos) << it->path();
  }
}

TEST_F(DamagedImage, AMemberThatCannotBeReadIsAReadErrorOnThatFile) {
  WriteFile(Path("bad.zip"), StoredZip({{"GOOD.TXT", "good"}, {"BAD.TXT", "bad bytes", true}}));
  DosFileSystem files;
  // One unreadable member does not prevent the mount; the failure appears when that file is
  // opened.
  ASSERT_EQ(MountDrive(files, 'A', DriveKind::kFloppy, {Path("bad.zip")}), "");
  std::vector<CriticalError> raised;
  files.SetCriticalErrorHook([&](const CriticalError& e) {
    raised.push_back(e);
    // Answers retry to the first two errors and fail to the third, so three calls show that each
    // retry really tries again and that fail ends it.
    return raised.size() < 3 ? CriticalAction::kRetry : CriticalAction::kFail;
  });
  EXPECT_EQ(files.Open("A:\\BAD.TXT", DosAccess::kRead).Error(), DosError::kGeneralFailure);
  ASSERT_EQ(raised.size(), 3u);  // asked again after each retry
  EXPECT_EQ(raised[0].drive, 'A');
  EXPECT_EQ(raised[0].operation, DiskOperation::kRead);
  // The error stays with the one file: the other member is still readable, and the listing still
  // shows both.
  EXPECT_EQ(ReadDosFile(files, "A:\\GOOD.TXT"), "good");
  EXPECT_EQ(ListAll(files, "A:\\*.*").size(), 2u);
}

TEST_F(DamagedImage, AFileThatIsNoImageIsNamedAsSuch) {
  // 3000 identical letters match none of the known formats, so the message says what the file is
  // not, instead of calling an image damaged.
  WriteFile(Path("notes.ima"), std::string(3000, 'x'));
  DosFileSystem files;
  EXPECT_EQ(MountDrive(files, 'A', DriveKind::kFloppy, {Path("notes.ima")}),
            "\"" + Path("notes.ima").string() + "\" is neither a directory nor a FAT, ISO 9660 or zip image");
}

}  // namespace
}  // namespace qm::media_test
