/*
 * Writes and checks the text that identifies a disk, and builds the volume label expected for it.
 * Reading and matching put both sides through the same trimming and upper-casing, so case and
 * surrounding blanks do not matter.
 */
#include "library/disk_identification.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace qm {

namespace {

std::string TrimmedUpper(std::string_view text) { return AsciiUpperCopy(TrimWhiteSpace(text)); }

}  // namespace

std::string MakeDiskIdText(std::string_view title, std::string_view version, std::string_view diskName) {
  std::string text;
  for (std::string_view line : {title, version, diskName}) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> ReadDiskIdLines(std::span<const std::uint8_t> fileBytes) {
  std::string_view text(reinterpret_cast<const char*>(fileBytes.data()), std::min(fileBytes.size(), kDiskIdReadLimit));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size() && lines.size() < 3) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    // The gap between CR and LF is an empty line and is skipped. The test precedes trimming, so a
    // line of blanks still counts towards the three.
    if (end > start) lines.push_back(TrimmedUpper(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

bool DiskIdMatches(std::span<const std::uint8_t> fileBytes, const LibraryHeader& header, unsigned volume) {
  if (volume < 1 || volume > header.volumes.size()) return false;
  std::vector<std::string> lines = ReadDiskIdLines(fileBytes);
  std::vector<std::string> wanted = {TrimmedUpper(header.title), TrimmedUpper(header.version),
                                     TrimmedUpper(header.volumes[volume - 1].diskName)};
  // Fewer than three lines never match, as the vectors differ in size.
  return lines == wanted;
}

std::string ExpectedVolumeLabel(char driveLetter, std::string_view label) {
  std::string text = std::string(1, driveLetter) + ":" + std::string(label);
  // The ten characters include the drive prefix: 'A' with "INSTALLDISK" gives "A:INSTALLD.ISK".
  if (text.size() > 10) text.insert(10, ".");
  return text;
}

}  // namespace qm
