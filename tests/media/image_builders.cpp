/*
 * Most builders here delete the old output, run a host program on files laid out on disk, and hand
 * back an empty string for success or one piece of error text. A FAT image is formatted first,
 * then filled file by file from a staging folder that WriteFolder has dated. StoredZip runs no
 * program: it puts the archive together in memory with the little-endian helpers and Crc32.
 * FileChecksum lets a test compare an image before and after use.
 */
#include "image_builders.h"

#include <fstream>
#include <iterator>

#include "host_process.h"
#include "machine/host_tool.h"

namespace qm::media_test {
namespace {

namespace fs = std::filesystem;

// Handed to the tools by Run as environment settings: the first keeps the user's own mtools
// configuration out, the second relaxes mtools' checks of the disk's format.
const std::vector<std::string> kQuietTools = {"MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1"};

// Needs at least one argument, because the program's name heads the error text, as in "mcopy:
// ...". Callers test for an empty string to learn that the tool succeeded.
std::string Run(const std::vector<std::string>& arguments) {
  HostToolResult result = RunHostTool(arguments, kQuietTools);
  if (result.Succeeded()) return {};
  return arguments.front() + ": " + result.FirstErrorLine();
}

}  // namespace

// The date is set after the bytes are written, since writing would move the modification time
// again.
void WriteFolder(const fs::path& folder, const std::vector<ImageFile>& files) {
  for (const ImageFile& file : files) {
    test_support::WriteFile(folder / file.path, file.bytes);
    RunHostTool({"touch", "-d", file.date, (folder / file.path).string()});
  }
}

// Stops at the first format, copy or attribute failure and returns its text. The staging folder
// lies beside the image, with ".files" added to the image's name.
std::string MakeFatImage(const fs::path& image, const std::string& label, const std::vector<ImageFile>& files,
                         unsigned kilobytes) {
  fs::remove(image);
  std::vector<std::string> format = {"mformat", "-i", image.string()};
  // mformat's -f takes the standard floppy sizes, up to 2880 KB; a larger volume has to be
  // described by its geometry.
  if (kilobytes <= 2880) {
    format.insert(format.end(), {"-C", "-f", std::to_string(kilobytes)});
  } else {
    // A hard-disk style FAT16 volume: 16 heads, 63 sectors a track.
    const unsigned tracks = kilobytes * 2 / (16 * 63);
    // The sector count is cut to whole tracks of 1008 sectors: 16384 KB is 32768 sectors, so 32
    // tracks and 32256 sectors remain.
    format.insert(format.end(), {"-C", "-T", std::to_string(tracks * 16 * 63), "-h", "16", "-s", "63", "-c", "2"});
  }
  if (!label.empty()) format.insert(format.end(), {"-v", label});
  format.push_back("::");
  if (std::string error = Run(format); !error.empty()) return error;
  const fs::path staging = image.string() + ".files";
  // Files left from an earlier call that ended early must not mix with this set.
  fs::remove_all(staging);
  WriteFolder(staging, files);
  for (const ImageFile& file : files) {
    const fs::path inside = fs::path(file.path).parent_path();
    // Several files may share a folder, so -D s skips one that exists already. The result is not
    // looked at: if the folder is missing, the mcopy below fails and reports it.
    if (!inside.empty()) Run({"mmd", "-D", "s", "-i", image.string(), "::" + inside.generic_string()});
    // -m carries the staged file's date into the image, and -o overwrites without a question that
    // nobody would answer.
    std::string error = Run({"mcopy", "-m", "-o", "-i", image.string(), (staging / file.path).string(),
                             "::" + fs::path(file.path).generic_string()});
    if (!error.empty()) return error;
    if (!file.attributes.empty()) {
      std::vector<std::string> attrib = {"mattrib", "-i", image.string()};
      // "RHS" becomes the three arguments +r, +h and +s. They follow the copy because mattrib
      // works on a file already in the image.
      for (char letter : file.attributes) attrib.push_back(std::string("+") + static_cast<char>(std::tolower(letter)));
      attrib.push_back("::" + fs::path(file.path).generic_string());
      if (std::string failed = Run(attrib); !failed.empty()) return failed;
    }
  }
  fs::remove_all(staging);
  return {};
}

std::string MakeIsoImage(const fs::path& image, const std::string& volumeId, const fs::path& folder) {
  fs::remove(image);
  return Run({"xorriso", "-as", "mkisofs", "-quiet", "-V", volumeId, "-o", image.string(), folder.string()});
}

// The old archive has to go first, as zip would add to it. Running inside the folder keeps the
// stored names relative to it.
std::string MakeZip(const fs::path& zip, const fs::path& folder) {
  fs::remove(zip);
  // The entries are named one by one: the run's own output files appear in the folder.
  std::vector<std::string> arguments = {"-q", "-r", "-X", zip.string()};
  for (const auto& entry : fs::directory_iterator(folder)) arguments.push_back(entry.path().filename().string());
  test_support::Outcome made = test_support::RunIn(folder, "/usr/bin/zip", arguments);
  return made.exitCode == 0 ? std::string() : "zip: " + made.err;
}

namespace {

// Bitwise form of the CRC-32 that zip uses. Subtracting the low bit from 0 gives a mask of all
// ones or all zeros, so the polynomial is applied without a branch. Empty input gives 0.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Low byte first, as zip wants it; bits above the sixteenth are dropped. Put32 builds on this, so
// 0x12345678 comes out as 78 56 34 12.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

// One pass fills two buffers: local headers with their data go to out, directory entries to
// central, which is appended at the end. Names are copied unchecked.
std::string StoredZip(const std::vector<ZipMember>& members) {
  std::string out;
  std::string central;
  for (const ZipMember& m : members) {
    const std::uint32_t crc = Crc32(m.bytes) ^ (m.wrongCrc ? 0x5A5A5A5Au : 0u);
    // Just the headers take the claimed size. The real bytes are still written whole, so the
    // offsets of later members stay right.
    const auto size = m.claimedSize != 0 ? m.claimedSize : static_cast<std::uint32_t>(m.bytes.size());
    // Taken before this member is appended. With a first member named "A" holding two bytes, the
    // second starts at 30 + 1 + 2 = 33.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Version 10, no flags, stored, 1994-05-06 07:08:10.
    auto common = [&](std::string& to) {
      // DOS time counts seconds in twos and years from 1980, hence 5 for 10 seconds and 14 for
      // 1994.
      Put16(to, 10); Put16(to, 0); Put16(to, 0); Put16(to, 7 << 11 | 8 << 5 | 5); Put16(to, 14 << 9 | 5 << 5 | 6);
      Put32(to, crc); Put32(to, size); Put32(to, size); Put16(to, static_cast<unsigned>(m.name.size())); Put16(to, 0);
    };
    out += std::string("PK\x03\x04", 4);
    common(out);
    out += m.name + m.bytes;
    central += std::string("PK\x01\x02", 4);
    // The directory entry has one field more than the local header before the shared part: the
    // version that made it.
    Put16(central, 20);
    common(central);
    Put16(central, 0); Put16(central, 0); Put16(central, 0); Put32(central, 0); Put32(central, offset);
    central += m.name;
  }
  const auto centralAt = static_cast<std::uint32_t>(out.size());
  out += central;
  out += std::string("PK\x05\x06", 4);
  // End record: two disk numbers, the member count twice, then the directory's size and offset and
  // an empty comment.
  Put16(out, 0); Put16(out, 0);
  Put16(out, static_cast<unsigned>(members.size())); Put16(out, static_cast<unsigned>(members.size()));
  Put32(out, static_cast<std::uint32_t>(central.size())); Put32(out, centralAt); Put16(out, 0);
  return out;
}

// Reads through a stream iterator, so a large image is not loaded whole. An empty file and one
// that cannot be opened both give the start value.
std::uint64_t FileChecksum(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint64_t hash = 1469598103934665603ull;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace qm::media_test
