/*
 * Presents a zip archive or an ISO 9660 image as one or more disks backed by a cache folder.
 * Mounting walks the archive's headers once, checks names, types and sizes, and lays out each file
 * as an empty placeholder of its full size. The placeholder's inode is registered with a fetcher
 * that the resulting disks share, and the fetcher fills the file with real bytes when it is first
 * asked for. The link between the two passes is the member's place among the headers, so both must
 * count headers alike, and the image must stay unchanged while mounted.
 */
#include "machine/archive_image.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include "base/ascii_text.h"
#include "machine/image_names.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// An ISO 9660 image keeps its first sixteen 2048-byte sectors for system use; the volume
// descriptors follow at 16 * 2048.
constexpr std::size_t kIsoDescriptorAt = 32768;
// The capacity given to each folder of a multi-disk zip, and the least given to a zip that forms a
// single disk.
constexpr std::uint64_t kFloppyBytes = 1457664;
constexpr std::size_t kMostMembers = 100000;
// A member is unpacked into the cache when it is opened, so what the members
// claim is what they may take of the host's temporary folder. A zip may hold
// as much as one member can; a disc's files fit on the disc (files that share
// an extent would each be unpacked whole).
constexpr std::uint64_t kMostZipContent = 0xFFFFFFFF;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// A reader for just the image's format: a zip is read by its central
// directory; an ISO by its primary volume's names.
ArchivePtr OpenArchive(const fs::path& image, ImageFormat format, std::string& problem) {
  ArchivePtr a(archive_read_new());
  if (!a) {
    problem = "out of memory";
    return nullptr;
  }
  if (format == ImageFormat::kIso9660) {
    archive_read_support_format_iso9660(a.get());
    // A null value switches the option off. Both extensions are on by default and would otherwise
    // replace the primary volume's names.
    archive_read_set_format_option(a.get(), "iso9660", "joliet", nullptr);
    archive_read_set_format_option(a.get(), "iso9660", "rockridge", nullptr);
  } else {
    archive_read_support_format_zip_seekable(a.get());
  }
  if (archive_read_open_filename(a.get(), image.c_str(), 65536) != ARCHIVE_OK) {
    problem = archive_error_string(a.get()) ? archive_error_string(a.get()) : "cannot be read";
    return nullptr;
  }
  return a;
}

std::string ArchiveProblem(archive* a) {
  const char* text = archive_error_string(a);
  std::string line = text ? text : "the image cannot be read";
  // Keeps the first line only; without a line break, find returns npos and the whole text stays.
  return line.substr(0, line.find('\n'));
}

// What the mount pass records so that a later pass can find the same member again and restore its
// placeholder. The size is exact: extraction fails on more bytes or fewer.
struct Member {
  std::size_t index = 0;  // its place among the headers
  std::string name;       // as the archive spells it
  std::string path;       // inside the cache folder ('/' between names)
  std::uint64_t size = 0;
  std::time_t mtime = 0;
};

// Reads a member's bytes into its cache file the first time it is opened.
class ArchiveFetcher : public MediumFetcher {
 public:
  ArchiveFetcher(fs::path image, ImageFormat format, fs::path cache)
      : image_(std::move(image)), format_(format), cache_(std::move(cache)) {}

  // Takes the inode of the placeholder already made for this member. Replacing that file by
  // another would break the link, since the new inode would be unknown to Fetch.
  void Add(Member member, ino_t inode) {
    byInode_[inode] = members_.size();
    members_.push_back(std::move(member));
    fetched_.push_back(false);
  }

  bool Fetch(dev_t, ino_t inode) override {
    auto at = byInode_.find(inode);
    // An inode that was not registered, such as a directory's, needs no work and counts as
    // success.
    if (at == byInode_.end() || fetched_[at->second]) return true;
    // The mark is set only after a complete extraction, so a failed one is tried again at the next
    // request.
    if (!Extract(members_[at->second])) return false;
    fetched_[at->second] = true;
    return true;
  }

 private:
  // Opens the archive afresh for each member and walks the headers up to the recorded index, so
  // the cost grows with the member's place in the image.
  bool Extract(const Member& member) {
    std::string problem;
    ArchivePtr a = OpenArchive(image_, format_, problem);
    if (!a) return false;
    archive_entry* entry = nullptr;
    for (std::size_t i = 0;; ++i) {
      if (archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) return false;
      if (i == member.index) break;
    }
    // The name must still match the one seen at mount; this catches an image that was changed in
    // between.
    if (entry == nullptr || member.name != archive_entry_pathname(entry)) return false;
    fs::path file = cache_ / member.path;
    // Opened without O_CREAT or O_TRUNC: the placeholder must exist already, and writing into it
    // keeps its inode and its visible size.
    int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::uint64_t written = 0;
    bool ok = true;
    std::vector<char> buffer(65536);
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      // Tested before the write, so a member that unpacks to more than its header claimed cannot
      // grow the cache file.
      if (written + static_cast<std::uint64_t>(n) > member.size ||
          ::pwrite(fd, buffer.data(), static_cast<std::size_t>(n), static_cast<off_t>(written)) != n) {
        ok = false;
        break;
      }
      written += static_cast<std::uint64_t>(n);
    }
    // Data that ends early is a failure too, because the tail of the file would still be
    // placeholder zeros.
    ok = ok && written == member.size;
    if (!ok) {
      // The file goes back to its placeholder, to be tried again on the next open.
      ::ftruncate(fd, 0);
      ::ftruncate(fd, static_cast<off_t>(member.size));
    }
    // Writing has just changed the modification time, so the archive's time is put back; the
    // access time is left alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {member.mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
    return ok;
  }

  fs::path image_;
  ImageFormat format_;
  fs::path cache_;
  std::vector<Member> members_;
  // Runs parallel to members_; byInode_ gives the index into both.
  std::vector<bool> fetched_;
  std::map<ino_t, std::size_t> byInode_;
};

// Makes the directories of `components` (all but the last) in the cache.
bool MakeParents(const fs::path& cache, const std::vector<std::string>& components, std::size_t count) {
  fs::path at = cache;
  for (std::size_t i = 0; i < count; ++i) {
    at /= components[i];
    struct stat info {};
    // lstat does not follow links, so a symbolic link is not taken for a directory. An existing
    // directory is reused, which lets members share parents in any order.
    if (::lstat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      continue;
    }
    if (::mkdir(at.c_str(), 0700) != 0) return false;
  }
  return true;
}

// A zip whose top level is nothing but folders DISK1, DISK2 ... holds one disk
// per folder, in the order of their numbers.
std::vector<std::pair<int, std::string>> DiskFolders(const fs::path& cache) {
  std::vector<std::pair<int, std::string>> disks;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(cache, ec)) {
    std::string name = entry.path().filename().string();
    std::string upper = AsciiUpperCopy(name);
    // Five to seven characters leave one to three digits after DISK, so stoi below cannot
    // overflow. A single entry of another kind makes the whole zip one disk.
    if (!entry.is_directory(ec) || upper.size() < 5 || upper.size() > 7 || upper.compare(0, 4, "DISK") != 0 ||
        !std::all_of(upper.begin() + 4, upper.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    // The original spelling is kept for the path, as the cache may distinguish case; the
    // upper-case copy serves only the comparison.
    disks.emplace_back(std::stoi(upper.substr(4)), name);
  }
  // Pairs sort by number first, so DISK10 comes after DISK2.
  std::sort(disks.begin(), disks.end());
  for (std::size_t i = 1; i < disks.size(); ++i) {
    // DISK1 and DISK01 carry the same number and leave the order undecided, so the folders are not
    // treated as disks.
    if (disks[i].first == disks[i - 1].first) return {};
  }
  return disks;
}

}  // namespace

// Reads the first volume descriptor directly and returns nothing if it is missing or not the
// primary one. The numbers are claims taken from the image; the caller compares them with the
// file's real size.
std::optional<IsoVolume> ReadIsoVolume(const fs::path& image) {
  std::ifstream in(image, std::ios::binary);
  std::vector<unsigned char> pvd(2048);
  in.seekg(kIsoDescriptorAt);
  if (!in.read(reinterpret_cast<char*>(pvd.data()), 2048)) return std::nullopt;
  // Type 1 marks a primary volume descriptor, and CD001 is the standard's identifier.
  if (pvd[0] != 1 || std::string(reinterpret_cast<char*>(&pvd[1]), 5) != "CD001") return std::nullopt;
  IsoVolume volume;
  std::string id(reinterpret_cast<char*>(&pvd[40]), 32);
  // The field has 32 characters, but a DOS volume label holds 11. Padding is stripped after the
  // cut, and a label with control characters is left unset.
  id = id.substr(0, 11);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
  if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; })) {
    volume.label = id;
  }
  // ISO 9660 stores these numbers in both byte orders, little-endian first, and only that half is
  // read. The top byte is widened before its shift because it could reach the sign bit of an int.
  std::uint32_t blocks = pvd[80] | pvd[81] << 8 | pvd[82] << 16 | static_cast<std::uint32_t>(pvd[83]) << 24;
  std::uint32_t blockSize = pvd[128] | pvd[129] << 8;
  volume.bytes = std::uint64_t{blocks} * blockSize;
  const unsigned char* root = &pvd[156];  // the root directory's record
  std::uint32_t rootAt = root[2] | root[3] << 8 | root[4] << 16 | static_cast<std::uint32_t>(root[5]) << 24;
  std::uint32_t rootSize = root[10] | root[11] << 8 | root[12] << 16 | static_cast<std::uint32_t>(root[13]) << 24;
  // The extent's start is in blocks and its length in bytes: block 20 with 2048-byte blocks and a
  // length of 2048 ends at 43008.
  volume.rootDirectoryEnd = std::uint64_t{rootAt} * blockSize + rootSize;
  return volume;
}

// Expects an existing cache folder without entries that clash with the image's members. Failure
// returns an error and no disks, but what was already laid out stays in the cache.
ImageMount MountArchiveImage(const fs::path& image, ImageFormat format, const fs::path& cache) {
  ImageMount mount;
  auto fail = [&](const std::string& problem) {
    mount.disks.clear();
    mount.error = (format == ImageFormat::kZip ? "zip archive " : "CD image ") + Quoted(image) + ": " + problem;
    return mount;
  };
  std::optional<IsoVolume> volume;
  std::error_code ec;
  const std::uint64_t imageBytes = fs::file_size(image, ec);
  if (format == ImageFormat::kIso9660) {
    volume = ReadIsoVolume(image);
    if (!volume) return fail("there is no ISO 9660 primary volume descriptor");
    if (ec || imageBytes < volume->bytes) {
      return fail("the image is truncated (" + std::to_string(ec ? 0 : imageBytes) + " of " +
                  std::to_string(volume->bytes) + " bytes)");
    }
    // The reader takes the root directory into memory whole, at the size it claims.
    if (volume->rootDirectoryEnd > volume->bytes) return fail("the root directory's extent lies past the disc");
  }
  std::string problem;
  ArchivePtr a = OpenArchive(image, format, problem);
  if (!a) return fail(problem);
  auto fetcher = std::make_shared<ArchiveFetcher>(image, format, cache);
  ImageNameSet names;
  std::uint64_t contentBytes = 0;
  std::uint64_t claimedBytes = 0;
  archive_entry* entry = nullptr;
  // The index advances for every header, including directories and the skipped root, because
  // Extract counts them all when it looks for a member.
  for (std::size_t index = 0;; ++index) {
    int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return fail(ArchiveProblem(a.get()));
    if (index >= kMostMembers) return fail("the image holds too many files");
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) return fail("a member has no name");
    auto type = archive_entry_filetype(entry);
    // Links and devices are refused, so everything in the cache is a plain file or a directory.
    if (archive_entry_hardlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR)) {
      return fail("the member \"" + ShownName(name) + "\" is not a plain file or directory");
    }
    if (type == AE_IFDIR && (std::string_view(name) == "." || std::string_view(name) == "./")) continue;  // the root
    auto components = ImageMemberPath(name, problem);
    if (!components || !names.Add(*components, type == AE_IFDIR, problem)) return fail(problem);
    bool directory = type == AE_IFDIR;
    // For a directory the count includes its own name, so it is created here; for a file only its
    // parents are.
    if (!MakeParents(cache, *components, components->size() - (directory ? 0 : 1))) {
      return fail("the member \"" + ShownName(name) + "\" clashes with another");
    }
    Member member{index, name, JoinMemberPath(*components), 0, archive_entry_mtime(entry)};
    fs::path target = cache / member.path;
    if (directory) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {member.mtime, 0}};
      ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
      continue;
    }
    // A header may leave the size unset. Without one no placeholder can be made, so -1 sends it to
    // the refusal below.
    std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (size < 0 || size > 0xFFFFFFFFll) return fail("the member \"" + ShownName(name) + "\" has no usable size");
    member.size = static_cast<std::uint64_t>(size);
    if (volume && member.size > volume->bytes) {
      return fail("the member \"" + ShownName(name) + "\" is larger than the disc");
    }
    // Each size is at most 0xFFFFFFFF and the loop stops at the first excess, so this 64-bit sum
    // cannot wrap.
    claimedBytes += member.size;
    if (claimedBytes > (volume ? volume->bytes : kMostZipContent)) {
      return fail(volume ? "its files add up to more than the disc holds" : "its files add up to more than 4 GB");
    }
    // O_EXCL makes a second member with the same path fail instead of sharing a placeholder, also
    // where the host's file system ignores case.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return fail("the member \"" + ShownName(name) + "\" cannot be laid out: " + std::strerror(errno));
    struct stat info {};
    // Extending the empty file gives it the right size at once, with zeros for content, and fstat
    // supplies the inode that the fetcher uses as key.
    bool laidOut = ::ftruncate(fd, static_cast<off_t>(member.size)) == 0 && ::fstat(fd, &info) == 0;
    struct timespec times[2] = {{0, UTIME_OMIT}, {member.mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
    if (!laidOut) return fail("the member \"" + ShownName(name) + "\" cannot be laid out");
    // Rounded up to whole 512-byte sectors: 1000 bytes count as 1024, and an empty file counts as
    // 0.
    contentBytes += (member.size + 511) / 512 * 512;
    fetcher->Add(std::move(member), info.st_ino);
  }

  auto diskOf = [&](fs::path root) {
    ImageDisk disk;
    disk.root = std::move(root);
    disk.medium.image = image;
    disk.medium.format = format;
    disk.medium.fetcher = fetcher;
    return disk;
  };
  if (format == ImageFormat::kIso9660) {
    ImageDisk disk = diskOf(cache);
    disk.medium.capacity = volume->bytes;
    disk.label = volume->label;
    mount.disks.push_back(std::move(disk));
    return mount;
  }
  std::vector<std::pair<int, std::string>> folders = DiskFolders(cache);
  if (folders.empty()) {
    ImageDisk disk = diskOf(cache);
    // A zip without disk folders becomes one disk that grows with its contents but is never
    // smaller than a floppy.
    disk.medium.capacity = std::max(contentBytes, kFloppyBytes);
    mount.disks.push_back(std::move(disk));
    return mount;
  }
  // Disks are added in number order, each rooted in its own folder. Their capacity is fixed
  // whatever the folder holds.
  for (const auto& [number, folder] : folders) {
    ImageDisk disk = diskOf(cache / folder);
    disk.medium.capacity = kFloppyBytes;
    mount.disks.push_back(std::move(disk));
  }
  return mount;
}

}  // namespace qm
