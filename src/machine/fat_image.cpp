/*
 * Mounts a FAT disk image by unpacking it into a cache folder with mtools. MountFatImage runs the
 * steps: it parses the boot sector, compares the size that gives with the file's, lists the
 * entries, counts the clusters they use, copies them, and holds the copied tree against the
 * listing. The order matters, because nothing is copied to the cache until the geometry, the names
 * and the cluster count have passed. The helpers report a failure as text in `problem`, which ends
 * up in the mount's error with its disk list empty.
 */
#include "machine/fat_image.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

#include "base/ascii_text.h"
#include "machine/dos_attributes.h"
#include "machine/host_tool.h"
#include "machine/image_names.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Reads a little-endian word. Span indexing is not range-checked here, so callers must first make
// sure that at + 1 lies inside the data.
std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Dword(std::span<const std::uint8_t> b, std::size_t at) {
  // The high word is widened to unsigned before the shift, so a set top bit cannot overflow a
  // signed int.
  return Word(b, at) | static_cast<std::uint32_t>(Word(b, at + 2)) << 16;
}
// Zero needs its own test because it would pass the bit test. 512 & 511 is 0, while 513 & 512 is
// 512.
bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// Reads exactly eleven bytes, which need no NUL at the end. Padding is cut first, so a blank label
// and the "NO NAME" placeholder both count as no label; a control character rejects the whole
// label.
std::optional<std::string> LabelText(const std::uint8_t* bytes) {
  std::string label(reinterpret_cast<const char*>(bytes), 11);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  if (label.empty() || label == "NO NAME") return std::nullopt;
  for (char c : label) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return label;
}

// mtools reads the image as is; its geometry checks would refuse images that
// DOS reads well, and no user configuration may change what it does.
const std::vector<std::string> kToolEnvironment = {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=/dev/null",
                                                   "MTOOLS_LOWER_CASE=0"};

// One line of `mattrib -/`: the attribute letters, then "::/" and the path.
struct ListedEntry {
  std::string path;  // below the root, '/' between names
  std::uint8_t attributes = 0;
};

std::optional<std::vector<ListedEntry>> ParseAttributeListing(const std::string& text, std::string& problem) {
  std::vector<ListedEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::size_t at = line.find("::/");
    // Lines without "::/" are no entries and are skipped. On a line that has it, an unknown letter
    // in front fails the whole listing rather than losing an attribute.
    if (at == std::string::npos) continue;
    ListedEntry entry;
    for (std::size_t i = 0; i < at; ++i) {
      switch (line[i]) {
        case 'A': entry.attributes |= kDosAttrArchive; break;
        case 'S': entry.attributes |= kDosAttrSystem; break;
        case 'H': entry.attributes |= kDosAttrHidden; break;
        case 'R': entry.attributes |= kDosAttrReadOnly; break;
        case ' ': break;
        default: problem = "the attribute listing cannot be read"; return std::nullopt;
      }
    }
    entry.path = line.substr(at + 3);
    if (entry.path.empty()) continue;  // the root itself
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Every entry mcopy wrote must be a plain file or directory that the listing
// names; anything else means the image said more than its directories show.
bool CheckCopiedTree(const fs::path& root, const std::set<std::string>& listed, std::string& problem) {
  std::error_code ec;
  std::size_t seen = 0;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // symlink_status does not follow links, so a symbolic link shows up as one and is refused
    // below instead of passing as its target.
    auto status = it->symlink_status(ec);
    if (ec) break;
    std::string relative = it->path().lexically_relative(root).generic_string();
    if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
      problem = "\"" + ShownName(relative) + "\" is neither a file nor a directory";
      return false;
    }
    // `listed` holds upper-cased paths, so the copied name must be upper-cased too, whatever case
    // mcopy gave it.
    if (listed.count(AsciiUpperCopy(relative)) == 0) {
      problem = "\"" + ShownName(relative) + "\" is not in the image's directories";
      return false;
    }
    if (++seen > 100000) {
      problem = "the image holds too many files";
      return false;
    }
  }
  // Both the iterator's start and its increment report through `ec` and end the loop, so an
  // incomplete walk is told from a finished one only here.
  if (ec) {
    problem = "the copied files cannot be listed: " + ec.message();
    return false;
  }
  return true;
}

// The clusters the files' chains take, from the total line of `mdu -s`
// ("::/ 1368"), or nullopt when the output has none.
std::optional<std::uint64_t> ClustersInUse(const std::string& text) {
  // Searched from the end, so that the last "::/" in the output is the one read.
  std::size_t at = text.rfind("::/");
  if (at == std::string::npos) return std::nullopt;
  std::size_t digits = text.find_first_not_of(' ', at + 3);
  if (digits == std::string::npos) return std::nullopt;
  std::uint64_t clusters = 0;
  auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), clusters);
  // from_chars reports both a missing number and one too large for 64 bits, so neither can pass as
  // a small count.
  if (error != std::errc() || end == text.data() + digits) return std::nullopt;
  return clusters;
}

}  // namespace

bool LooksLikeFatBootSector(std::span<const std::uint8_t> b) {
  // The signature test reads up to byte 511, so shorter data is turned away before any indexing.
  if (b.size() < 512) return false;
  const bool jump = b[0] == 0xEB || b[0] == 0xE9;
  const bool signature = b[510] == 0x55 && b[511] == 0xAA;
  const std::uint16_t bytesPerSector = Word(b, 0x0B);
  return (jump || signature) && bytesPerSector >= 512 && bytesPerSector <= 4096 && PowerOfTwo(bytesPerSector) &&
         b[0x15] >= 0xF0;
}

std::optional<ImageGeometry> ParseFatBootSector(std::span<const std::uint8_t> b, std::string& problem) {
  if (b.size() < 512) {
    problem = "the image is shorter than its boot sector";
    return std::nullopt;
  }
  ImageGeometry g;
  g.bytesPerSector = Word(b, 0x0B);
  g.sectorsPerCluster = b[0x0D];
  g.reservedSectors = Word(b, 0x0E);
  g.numberOfFats = b[0x10];
  g.rootEntries = Word(b, 0x11);
  // A zero in the 16-bit field means that the count is in the 32-bit field at 20h. A 1.44 MB
  // floppy has 2880 in the short field. The sectors per FAT below follow the same pattern.
  g.totalSectors = Word(b, 0x13) != 0 ? Word(b, 0x13) : Dword(b, 0x20);
  g.mediaDescriptor = b[0x15];
  g.sectorsPerFat = Word(b, 0x16) != 0 ? Word(b, 0x16) : Dword(b, 0x24);
  g.sectorsPerTrack = Word(b, 0x18);
  g.heads = Word(b, 0x1A);
  if (g.bytesPerSector < 512 || g.bytesPerSector > 4096 || !PowerOfTwo(g.bytesPerSector) ||
      !PowerOfTwo(g.sectorsPerCluster) || g.sectorsPerCluster > 128 || g.reservedSectors == 0 ||
      g.numberOfFats == 0 || g.numberOfFats > 2 || g.mediaDescriptor < 0xF0 || g.sectorsPerFat == 0 ||
      g.totalSectors == 0) {
    problem = "the boot sector does not describe a FAT disk";
    return std::nullopt;
  }
  // Rounded up to whole sectors: 224 entries of 32 bytes are 7168 bytes, which is 14 sectors of
  // 512. The sums are done in 64 bits so that large header values cannot wrap.
  std::uint64_t rootSectors = (std::uint64_t{g.rootEntries} * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
  std::uint64_t dataStart = g.reservedSectors + std::uint64_t{g.numberOfFats} * g.sectorsPerFat + rootSectors;
  // Equality is refused as well, since it would leave no data sector. Past this test the
  // subtraction below cannot go under zero. For the floppy, the data starts at 1 + 2 * 9 + 14 =
  // 33.
  if (dataStart >= g.totalSectors) {
    problem = "the boot sector's FAT and root directory do not fit the disk";
    return std::nullopt;
  }
  // A remainder too small for a whole cluster is dropped. The floppy gets (2880 - 33) / 1 = 2847
  // clusters.
  g.totalClusters = static_cast<std::uint32_t>((g.totalSectors - dataStart) / g.sectorsPerCluster);
  // The FAT must have an entry for every cluster (12 bits each at the least).
  std::uint64_t fatBits = std::uint64_t{g.sectorsPerFat} * g.bytesPerSector * 8;
  // The 2 stands for the reserved entries 0 and 1 at the start of a FAT. The floppy's 9 sectors
  // hold 36864 bits, and 2849 entries need 34188.
  if (fatBits < (std::uint64_t{g.totalClusters} + 2) * 12) {
    problem = "the FAT is too small for the disk's clusters";
    return std::nullopt;
  }
  return g;
}

std::optional<std::string> FatVolumeLabel(const fs::path& image, const ImageGeometry& g) {
  std::ifstream in(image, std::ios::binary);
  std::vector<std::uint8_t> boot(512);
  if (!in.read(reinterpret_cast<char*>(boot.data()), 512)) return std::nullopt;
  if (g.rootEntries > 0) {
    // The root directory of FAT12 and FAT16 follows directly after the reserved sectors and the
    // FATs.
    std::uint64_t rootAt = (g.reservedSectors + std::uint64_t{g.numberOfFats} * g.sectorsPerFat) * g.bytesPerSector;
    std::vector<std::uint8_t> root(std::size_t{g.rootEntries} * 32);
    in.seekg(static_cast<std::streamoff>(rootAt));
    // If the root directory cannot be read, the label falls back to the boot sector, which is
    // already in memory.
    if (in.read(reinterpret_cast<char*>(root.data()), static_cast<std::streamsize>(root.size()))) {
      for (std::size_t at = 0; at < root.size(); at += 32) {
        std::uint8_t first = root[at];
        // A zero first byte ends the directory and E5h marks a deleted entry, so stale entries
        // cannot supply a label.
        if (first == 0) break;
        if (first == 0xE5) continue;
        std::uint8_t attributes = root[at + 11];
        // Long-name pieces have the volume bit set too, so they must be passed over before the
        // volume test.
        if ((attributes & 0x0F) == 0x0F) continue;  // a long-name piece
        // The first label entry decides: if its text is blank or unusable, the result is no label
        // and the boot sector is not asked.
        if (attributes & kDosAttrVolume) return LabelText(&root[at]);
      }
    }
    // FAT12/16 extended parameter block.
    if (boot[0x26] == 0x29) return LabelText(&boot[0x2B]);
    return std::nullopt;
  }
  // With no fixed root directory the volume is laid out as FAT32, whose extended block starts at
  // 42h instead of 26h. The root directory is not searched in this case.
  if (boot[0x42] == 0x29) return LabelText(&boot[0x47]);  // FAT32
  return std::nullopt;
}

ImageMount MountFatImage(const fs::path& image, const fs::path& cache) {
  ImageMount mount;
  auto fail = [&](const std::string& problem) {
    mount.disks.clear();
    mount.error = "disk image " + Quoted(image) + ": " + problem;
    return mount;
  };
  std::vector<std::uint8_t> boot(512);
  std::ifstream in(image, std::ios::binary);
  if (!in) return fail("cannot be opened");
  in.read(reinterpret_cast<char*>(boot.data()), 512);
  // Cut to the bytes really read, so that a file under 512 bytes fails the parser's length test
  // instead of being parsed as zeros.
  boot.resize(static_cast<std::size_t>(in.gcount()));
  std::string problem;
  auto geometry = ParseFatBootSector(boot, problem);
  if (!geometry) return fail(problem);
  std::error_code ec;
  std::uint64_t size = fs::file_size(image, ec);
  std::uint64_t needed = std::uint64_t{geometry->totalSectors} * geometry->bytesPerSector;
  // Only a file that is too short is refused; extra bytes after the last sector are accepted. 2880
  // sectors of 512 bytes need 1474560.
  if (ec || size < needed) {
    return fail("the image is truncated (" + std::to_string(ec ? 0 : size) + " of " + std::to_string(needed) +
                " bytes)");
  }

  HostToolResult listing = RunHostTool({"mattrib", "-/", "-i", image.string(), "::"}, kToolEnvironment);
  if (!listing.Succeeded()) return fail("mtools cannot read it: " + listing.FirstErrorLine());
  auto entries = ParseAttributeListing(listing.output, problem);
  if (!entries) return fail(problem);
  // A directory shows as itself and again in the paths below it.
  std::set<std::string> parents;
  for (const ListedEntry& entry : *entries) {
    // For "A/B/C" this records "A" and "A/B", which tells the name check below which entries have
    // others under them.
    for (std::size_t cut = entry.path.find('/'); cut != std::string::npos; cut = entry.path.find('/', cut + 1)) {
      parents.insert(entry.path.substr(0, cut));
    }
  }
  ImageNameSet names;
  std::set<std::string> listed;
  for (const ListedEntry& entry : *entries) {
    auto components = ImageMemberPath(entry.path, problem);
    // Runs before mcopy, so an image with a refused name fails before its files reach the host.
    if (!components || !names.Add(*components, parents.count(entry.path) > 0, problem)) return fail(problem);
    listed.insert(AsciiUpperCopy(JoinMemberPath(*components)));
  }
  auto damaged = [&](const HostToolResult& tool) {
    return fail("its files cannot be read, the FAT or a directory is damaged (mtools: " + tool.FirstErrorLine() + ")");
  };
  // An image without entries skips both tools, and the cache is then checked as it stands.
  if (!entries->empty()) {
    // Files whose chains share clusters would each be copied whole: a small
    // image could fill the host's temporary folder. Counted along the chains,
    // the files of a sound disk fit in its clusters.
    HostToolResult usage = RunHostTool({"mdu", "-s", "-i", image.string(), "::"}, kToolEnvironment);
    std::optional<std::uint64_t> clusters = ClustersInUse(usage.output);
    // Error output counts as damage even when the tool reports success, because a partial result
    // must not be mounted.
    if (!usage.Succeeded() || !usage.errors.empty() || !clusters) return damaged(usage);
    // A completely full disk is allowed. On a disk of 2847 clusters, a count of 2848 is possible
    // only if some are counted twice.
    if (*clusters > geometry->totalClusters) {
      return fail("its files take " + std::to_string(*clusters) + " clusters of " +
                  std::to_string(geometry->totalClusters) + " (files are cross-linked)");
    }
    HostToolResult copy =
        RunHostTool({"mcopy", "-s", "-m", "-n", "-Q", "-i", image.string(), "::*", cache.string()}, kToolEnvironment);
    if (!copy.Succeeded() || !copy.errors.empty()) return damaged(copy);
  }
  if (!CheckCopiedTree(cache, listed, problem)) return fail(problem);
  for (const ListedEntry& entry : *entries) {
    fs::path file = cache / entry.path;
    struct stat info {};
    // The tree check above finds files that the listing lacks; this finds the opposite, a listed
    // entry that was not copied.
    if (::lstat(file.c_str(), &info) != 0) return fail("\"" + ShownName(entry.path) + "\" could not be read from the image");
    std::uint8_t attributes = entry.attributes;
    if (S_ISDIR(info.st_mode)) attributes &= static_cast<std::uint8_t>(~kDosAttrReadOnly);
    WriteDosAttributes(file.c_str(), info, attributes, true);
  }

  ImageDisk disk;
  disk.root = cache;
  disk.medium.image = image;
  disk.medium.format = ImageFormat::kFat;
  disk.medium.geometry = geometry;
  // Covers the data clusters only, without boot sector, FATs and root directory: 2847 * 1 * 512 =
  // 1457664 bytes for the floppy.
  disk.medium.capacity = std::uint64_t{geometry->totalClusters} * geometry->sectorsPerCluster * geometry->bytesPerSector;
  disk.label = FatVolumeLabel(image, *geometry);
  mount.disks.push_back(std::move(disk));
  return mount;
}

}  // namespace qm

