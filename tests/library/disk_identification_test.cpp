// DISK.ID lines and the expected volume label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/disk_identification.h"

namespace qm {
namespace {

// Checks the text of a disk's DISK.ID file from making it to comparing it with a library header,
// and separately the volume label expected in a drive. MakeDiskIdText builds the file,
// ReadDiskIdLines reduces it to at most three normalized lines, and DiskIdMatches compares such a
// file with the title, version and disk name that Header supplies.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

LibraryHeader Header() {
  LibraryHeader header;
  // The outer spaces and mixed case stay in on purpose: a match has to ignore both on the header
  // side too.
  header.title = " Example Product ";
  header.version = "Version 1.0";
  header.volumes = {{"Disk 1", "", 0, 0}, {"Disk 2", "", 10, 0}};
  header.storedVolumeCount = 2;
  return header;
}

TEST(DiskId, TextHasThreeLines) {
  EXPECT_EQ(MakeDiskIdText("T", "V", "D"), "T\r\nV\r\nD\r\n");
}

TEST(DiskId, LinesAreTrimmedUpperCasedAndEmptyOnesSkipped) {
  EXPECT_EQ(ReadDiskIdLines(Bytes("  Example product\r\n\r\n\nversion 1.0 \n\tDisk 2\r\nmore\r\n")),
            (std::vector<std::string>{"EXAMPLE PRODUCT", "VERSION 1.0", "DISK 2"}));
  EXPECT_EQ(ReadDiskIdLines(Bytes("A\rB\rC")), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ReadDiskIdLines(Bytes("")), std::vector<std::string>{});
}

TEST(DiskId, OnlyTheFirst246BytesCount) {
  // The x line and its line end take 242 bytes, so only four bytes of VERSION lie within the
  // limit.
  std::string text = std::string(240, 'x') + "\r\nVERSION\r\nDISK\r\n";
  std::vector<std::string> lines = ReadDiskIdLines(Bytes(text));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "VERS");
}

TEST(DiskId, MatchesTheVolume) {
  LibraryHeader header = Header();
  std::vector<std::uint8_t> file = Bytes(MakeDiskIdText("example product", "VERSION 1.0", "disk 2"));
  EXPECT_TRUE(DiskIdMatches(file, header, 2));
  EXPECT_FALSE(DiskIdMatches(file, header, 1));
  // Volumes count from 1, and a number past the table is a mismatch.
  EXPECT_FALSE(DiskIdMatches(file, header, 3));
  EXPECT_FALSE(DiskIdMatches(Bytes("EXAMPLE PRODUCT\r\nVERSION 1.0\r\n"), header, 2));
}

TEST(DiskId, ExpectedLabelOfLongLabelsHasADot) {
  EXPECT_EQ(ExpectedVolumeLabel('A', "EXAMPLE1"), "A:EXAMPLE1");
  EXPECT_EQ(ExpectedVolumeLabel('A', "EXAMPLEDISK"), "A:EXAMPLED.ISK");
  EXPECT_EQ(ExpectedVolumeLabel('B', "ABCDEFGHI"), "B:ABCDEFGH.I");
  EXPECT_EQ(ExpectedVolumeLabel('A', ""), "A:");
}

}  // namespace
}  // namespace qm
