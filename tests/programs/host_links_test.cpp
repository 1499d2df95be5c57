// Links that lead out of a folder handed to DOSBox as a drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "host_process.h"
#include "machine/host_links.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(HostLinks, OnlyLinksLeadingOutsideTheFolderAreFound) {
  test_support::TempFolder temp("qm-links");
  ASSERT_TRUE(temp.Made());
  const fs::path drive = temp.Path() / "drive";
  test_support::WriteFile(drive / "SUB" / "FILE.TXT", "x");
  test_support::WriteFile(temp.Path() / "outside" / "SECRET.TXT", "s");
  fs::create_symlink("SUB/FILE.TXT", drive / "INSIDE.TXT");
  fs::create_directory_symlink(drive / "SUB", drive / "SUB2");
  EXPECT_EQ(LinkLeadingOutside(drive), std::nullopt);

  fs::create_symlink("../../outside/SECRET.TXT", drive / "SUB" / "UP.TXT");
  EXPECT_EQ(LinkLeadingOutside(drive), drive / "SUB" / "UP.TXT");
  fs::remove(drive / "SUB" / "UP.TXT");
  fs::create_symlink("/nonexistent/NEW.TXT", drive / "DANGLING.TXT");  // writing through it would create a host file
  EXPECT_EQ(LinkLeadingOutside(drive), drive / "DANGLING.TXT");
  fs::remove(drive / "DANGLING.TXT");
  fs::create_directory_symlink(temp.Path() / "outside", drive / "SUB" / "OUT");
  EXPECT_EQ(LinkLeadingOutside(drive), drive / "SUB" / "OUT");
  // The folder itself may be reached through a link.
  fs::remove(drive / "SUB" / "OUT");
  fs::create_directory_symlink(drive, temp.Path() / "alias");
  EXPECT_EQ(LinkLeadingOutside(temp.Path() / "alias"), std::nullopt);
}

}  // namespace
}  // namespace qm
