// Images named on the host command line and in the machine profile become
// the drives' disks: their labels, their image files kept for emulators, a
// zip of disk folders spread over the drive's disks, and the one-line errors
// of sources that cannot be disks.
#include <gtest/gtest.h>

#include "host_process.h"
#include "image_builders.h"
#include "machine/host_machine.h"
#include "temp_folder.h"

namespace qm::media_test {
namespace {

namespace fs = std::filesystem;
using test_support::WriteFile;

// Gives each test a fresh folder with three labelled floppy images, a CD image and a zip of two
// disk folders, for BuildHostMachineConfig to turn into drives.
class ImageConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    // Current directory and drive C: both lie in the temporary folder, so the configuration does
    // not depend on where the test is started.
    places_.currentDirectory = root_;
    places_.driveC = root_ / "drive_c";
    for (int n = 1; n <= 3; ++n) {
      // Number n appears in the image's name, its label and its one file: DISK2.IMA is labelled
      // LABEL2 and holds DISK2.ID. A mixed-up order of disks therefore shows in the labels.
      ASSERT_EQ(MakeFatImage(root_ / ("DISK" + std::to_string(n) + ".IMA"), "LABEL" + std::to_string(n),
                             {{"DISK" + std::to_string(n) + ".ID", "x"}}),
                "");
    }
    WriteFolder(root_ / "cd", {{"SETUP.EXE", "MZ"}});
    ASSERT_EQ(MakeIsoImage(root_ / "PRODUCT.ISO", "PRODUCT", root_ / "cd"), "");
    // Both calls write into the same folder, which ends with DISK1 and DISK2 side by side and
    // nothing else at its top.
    for (int n = 1; n <= 2; ++n) WriteFolder(root_ / "zip", {{"DISK" + std::to_string(n) + "/F.TXT", "f"}});
    ASSERT_EQ(MakeZip(root_ / "DISKS.ZIP", root_ / "zip"), "");
  }
  // Leaving out the kind or the label passes an empty optional, which leaves that choice to the
  // configuration code.
  HostDriveRequest Drive(char letter, const std::string& source, std::optional<DriveKind> kind = std::nullopt,
                         std::optional<std::string> label = std::nullopt) {
    return HostDriveRequest{letter, root_ / source, kind, std::move(label)};
  }
  // A disk without a label becomes "-", so the list keeps one entry per disk and positions can be
  // compared.
  static std::vector<std::string> Labels(const HostDrive& drive) {
    std::vector<std::string> labels;
    for (const auto& label : drive.mediaLabels) labels.push_back(label.value_or("-"));
    return labels;
  }
  // Uses the same "-" for a disk that has no image behind it, such as a plain folder.
  static std::vector<fs::path> Images(const HostDrive& drive) {
    std::vector<fs::path> images;
    for (const auto& image : drive.mediaImages) images.push_back(image ? image->image : fs::path("-"));
    return images;
  }

  test_support::TempFolder temp_{"qm-image-config"};
  fs::path root_;
  HostPlaces places_;
};

TEST_F(ImageConfig, CommandLineImagesBecomeTheDrivesDisks) {
  HostMachineRequest request;
  request.drives = {Drive('A', "DISK1.IMA"), Drive('D', "PRODUCT.ISO", DriveKind::kCdRom),
                    Drive('B', "DISKS.ZIP")};
  // These disks follow the one named in the drive request, in the order given here. The last is a
  // folder, to show that both sorts may share a drive.
  request.media = {HostMediumRequest{'A', root_ / "DISK2.IMA", std::nullopt},
                   HostMediumRequest{'A', root_ / "DISK3.IMA", std::string("MINE")},
                   HostMediumRequest{'A', root_ / "cd", std::nullopt}};
  HostConfigResult result = BuildHostMachineConfig(request, places_);
  ASSERT_TRUE(result.config) << result.error;
  const HostDrive& a = *FindDrive(*result.config, 'A');
  // DISK1.IMA from the drive request plus the three media. This is an ASSERT because a.media[3] is
  // read further down.
  ASSERT_EQ(a.media.size(), 4u);
  // A label given on the command line wins over the image's own.
  EXPECT_EQ(Labels(a), (std::vector<std::string>{"LABEL1", "LABEL2", "MINE", "-"}));
  EXPECT_EQ(Images(a), (std::vector<fs::path>{root_ / "DISK1.IMA", root_ / "DISK2.IMA", root_ / "DISK3.IMA", "-"}));
  // The folder is used in place, under its own path.
  EXPECT_EQ(a.media[3], root_ / "cd");
  const HostDrive& d = *FindDrive(*result.config, 'D');
  EXPECT_EQ(Labels(d), (std::vector<std::string>{"PRODUCT"}));
  // at() throws if the list is empty, which fails the test instead of reading past the end.
  EXPECT_EQ(d.mediaImages.at(0)->format, ImageFormat::kIso9660);
  const HostDrive& b = *FindDrive(*result.config, 'B');
  // One source gave two disks, one for each folder in the zip, and both name the same archive as
  // their image.
  EXPECT_EQ(b.media.size(), 2u);
  EXPECT_EQ(Images(b), (std::vector<fs::path>{root_ / "DISKS.ZIP", root_ / "DISKS.ZIP"}));
}

TEST_F(ImageConfig, TheMachineProfileTakesImagesToo) {
  // The media list mixes a bare path with a table that adds a label. The relative paths are found
  // under root_, which here is both the profile's folder and the current directory.
  WriteFile(root_ / "machine.toml",
            "[[drive]]\nletter = \"A\"\npath = \"DISK1.IMA\"\nmedia = [\"DISK2.IMA\", { path = \"DISK3.IMA\", label = \"OWN\" }]\n\n"
            "[[drive]]\nletter = \"E\"\nkind = \"cdrom\"\npath = \"PRODUCT.ISO\"\n");
  HostMachineRequest request;
  request.profile = root_ / "machine.toml";
  HostConfigResult result = BuildHostMachineConfig(request, places_);
  ASSERT_TRUE(result.config) << result.error;
  const HostDrive& a = *FindDrive(*result.config, 'A');
  // The profile's label OWN replaces LABEL3, while the two disks named without one keep the labels
  // read from their images.
  EXPECT_EQ(Labels(a), (std::vector<std::string>{"LABEL1", "LABEL2", "OWN"}));
  EXPECT_EQ(Images(a), (std::vector<fs::path>{root_ / "DISK1.IMA", root_ / "DISK2.IMA", root_ / "DISK3.IMA"}));
  EXPECT_EQ(Images(*FindDrive(*result.config, 'E')), (std::vector<fs::path>{root_ / "PRODUCT.ISO"}));
}

// Covers a file of no known format, a path that does not exist, and a source with too many disks
// for its drive.
TEST_F(ImageConfig, SourcesThatCannotBeDisksGetOneLine) {
  WriteFile(root_ / "NOTES.TXT", "just text, no image");
  struct Case {
    std::vector<HostDriveRequest> drives;
    std::string error;
  };
  // The texts are compared whole, so a change of wording in the configuration code has to be made
  // here too.
  const std::vector<Case> cases = {
      {{Drive('A', "NOTES.TXT")}, "\"" + (root_ / "NOTES.TXT").string() + "\" is neither a directory nor a FAT, ISO 9660 or zip image"},
      {{Drive('A', "MISSING.IMA")}, "--drive A=" + (root_ / "MISSING.IMA").string() + ": \"" +
                                        (root_ / "MISSING.IMA").string() + "\" is not a directory or a disk image"},
      // One disk per fixed drive: a zip of two disks cannot be one.
      {{Drive('D', "DISKS.ZIP", DriveKind::kFixed)},
       "drive D: is not a floppy drive, it holds one disk, and \"" + (root_ / "DISKS.ZIP").string() + "\" holds 2"},
  };
  for (const Case& c : cases) {
    HostMachineRequest request;
    request.drives = c.drives;
    HostConfigResult result = BuildHostMachineConfig(request, places_);
    // A failed build yields no configuration at all, with the reason in error.
    EXPECT_FALSE(result.config);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace qm::media_test
